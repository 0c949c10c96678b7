/*
 * Makes the presentation components known to the engine and ties named scene actions to their
 * methods. A binding holds no component: when it fires, it looks its target up in the current
 * scene through FindInScene and drops the call if there is none. Registration therefore needs no
 * component instance to exist yet.
 */
#include "game/present/PresentRegistration.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/present/AdManager.hpp"
#include "game/present/AudioManager.hpp"
#include "game/present/GeneralSharing.hpp"
#include "game/present/GrowIn.hpp"
#include "game/present/LeaderBoard.hpp"
#include "game/present/MoveButton.hpp"
#include "game/present/MoveWing.hpp"
#include "game/present/RewardTimer.hpp"
#include "game/present/SRottateLook.hpp"
#include "game/present/TopUser.hpp"
#include "game/present/VideoAdManager.hpp"
#include "game/present/WingAnim.hpp"

namespace game {

namespace {
// Returns null when there is no engine or its scene has no T, after logging the binding name and
// T::kTypeName, so T must declare that constant. Callers need only the null test.
template <class T>
T* FindInScene(std::string_view binding) {
  auto* engine = engine::Engine::Current();
  auto* found = engine ? engine->GetScene().FindObjectOfType<T>(true) : nullptr;
  if (!found) engine::Log::Debug(std::string(binding) + " dropped: no " + std::string(T::kTypeName) + " in the scene");
  return found;
}
}  // namespace

void RegisterPresent(engine::Engine& engine) {
  engine.components.Add<WingAnim>();
  engine.components.Add<GrowIn>();
  engine.components.Add<MoveWing>();
  engine.components.Add<MoveButton>();
  engine.components.Add<SRottateLook>();
  engine.components.Add<RewardTimer>();
  engine.components.Add<AudioManager>();
  engine.components.Add<AdManager>();
  engine.components.Add<GeneralSharing>();
  engine.components.Add<LeaderBoard>();
  engine.components.Add<TopUser>();
  engine.components.Add<VideoAdManager>();

  auto& bindings = engine.bindings;
  // The calling object and the argument are ignored here: the target is found by its type,
  // whichever object fired the binding.
  bindings.Add("AudioManager.TurnSoundOnOff", [](engine::GameObject&, std::string_view) {
    if (auto* audio = FindInScene<AudioManager>("AudioManager.TurnSoundOnOff")) audio->TurnSoundOnOff();
  });
  // Unlike the other bindings, this one uses its argument, passing it on unchanged as the clip
  // name.
  bindings.Add("AudioManager.ChangeBGSound", [](engine::GameObject&, std::string_view clipName) {
    if (auto* audio = FindInScene<AudioManager>("AudioManager.ChangeBGSound")) audio->ChangeBGSound(clipName);
  });
  bindings.Add("GeneralSharing.ShareGame", [](engine::GameObject&, std::string_view) {
    if (auto* sharing = FindInScene<GeneralSharing>("GeneralSharing.ShareGame")) sharing->ShareGame();
  });
  bindings.Add("GeneralSharing.ShareiosLink", [](engine::GameObject&, std::string_view) {
    if (auto* sharing = FindInScene<GeneralSharing>("GeneralSharing.ShareiosLink")) sharing->StartShareiosLink();
  });
  bindings.Add("VideoAdManager.CheckAdAvailability", [](engine::GameObject&, std::string_view) {
    if (auto* video = FindInScene<VideoAdManager>("VideoAdManager.CheckAdAvailability")) video->CheckAdAvailability();
  });
}

}  // namespace game
