#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"

namespace engine {
class AudioSource;
class Button;
struct AudioClip;
}

namespace game {

// The game's sound: the looping background music, three short effects, and the user's sound
// switch. The switch mutes everything through the engine's global volume and is remembered in the
// preference "IsSoundOn" (1 on, 0 off, absent on); the sound button's picture shows it. It owns no
// sound of other components and never pauses the music: muting is volume only.
//
// Scene: type "AudioManager" on one long-lived object. Properties:
//   "bgAudioClip" resource path of the starting music (e.g. "Audio/BgMusic");
//   "soundBtn"    scene path or name of the sound button (an object with Button and Image).
// Bindings: "AudioManager.TurnSoundOnOff", "AudioManager.ChangeBGSound:<clip name>".
// Callers find it by type: FindObjectOfType<AudioManager>(true).
class AudioManager final : public engine::BehaviourOf<AudioManager> {
 public:
  static constexpr std::string_view kTypeName = "AudioManager";
  static constexpr std::string_view kLineDrawClip = "Audio/Bleep-sound";
  static constexpr std::string_view kSelectorClip = "Audio/Beep8";
  static constexpr std::string_view kCoinCollectClip = "Audio/Coin-collect";
  static constexpr std::string_view kSoundOnSprite = "Sprites/Buttons/SoundOn";
  static constexpr std::string_view kSoundOffSprite = "Sprites/Buttons/SoundOff";
  static constexpr double kEffectLifetimeSeconds = 3.0;
  static constexpr double kMusicChangeSeconds = 3.0;
  static constexpr float kMusicChangeVolume = 0.2f;

  engine::Ref<engine::AudioSource> bgSource;
  engine::Ref<engine::AudioSource> lineDrawAudio;
  engine::Ref<engine::AudioSource> selectionAudio;
  engine::Ref<engine::AudioSource> coinCollectAudio;
  const engine::AudioClip* bgAudioClip = nullptr;
  const engine::AudioClip* lineDrawClip = nullptr;
  const engine::AudioClip* selectionClip = nullptr;
  const engine::AudioClip* coinCollectClip = nullptr;
  engine::Ref<engine::Button> soundBtn;

  void Load(const engine::PropertyBag& bag) override;
  void Awake() override;
  void Start() override;

  void TurnSoundOnOff();
  void LineDrawSound();
  void SelectorSound();
  void CoinCollectionSound();
  void ChangeBGSound(std::string_view clipName);
  engine::Routine ChangeSound(std::string clipName);

 private:
  // A fresh source for one effect, destroyed after kEffectLifetimeSeconds.
  engine::AudioSource* PlayEffect(std::string_view path, const engine::AudioClip*& clip);
  void ShowSoundPicture(std::string_view path);
  // Volume and button picture from "IsSoundOn"; a value other than 0 or 1 changes nothing.
  void ApplySoundSetting(bool reportOddValue);

  std::string bgClipPath_;
  std::string soundBtnPath_;
};

}  // namespace game
