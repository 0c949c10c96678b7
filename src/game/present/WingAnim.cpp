/*
 * Launches timed bursts of coins and runs a closing action after each burst. WingsAnim and
 * DBWingsAnim play the sound and start a coroutine, which repeats InitWings or InitDBWings for
 * kSpawnSeconds, cancels the repeat, waits briefly and then switches scene objects. Both kinds of
 * coin are made by SpawnCoin, which hands each one its target. Awake resolves the coin layers and
 * the audio manager from the paths read by Load, so it has to run after it.
 */
#include "game/present/WingAnim.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/res/Resources.hpp"
#include "game/present/AudioManager.hpp"
#include "game/present/MoveWing.hpp"

namespace game {

namespace {
constexpr engine::Vec3 kMatchLeftStart{-200.f, 75.f, 0.f};
constexpr engine::Vec3 kMatchRightStart{200.f, 75.f, 0.f};
constexpr engine::Vec3 kMatchTarget{0.f, 0.f, 0.f};
constexpr engine::Vec3 kBonusStart{0.f, 0.f, 0.f};
constexpr engine::Vec3 kBonusTarget{320.f, 560.f, 0.f};

// A path with a slash is followed through the hierarchy, while a plain name is searched for in the
// scene. An empty path gives null, as does a missing engine.
engine::GameObject* FindObject(const std::string& path) {
  auto* engine = engine::Engine::Current();
  if (!engine || path.empty()) return nullptr;
  auto& scene = engine->GetScene();
  return path.find('/') != std::string::npos ? scene.FindPath(path) : scene.Find(path);
}

// Accepts a null parent, so callers can pass on a failed lookup; it is then logged as a missing
// child.
void SetActive(engine::GameObject* parent, std::string_view child, bool active) {
  auto* object = parent ? parent->Find(child) : nullptr;
  if (object) {
    object->SetActive(active);
  } else {
    engine::Log::Debug("coin flight end: \"" + std::string(child) + "\" not found");
  }
}
}  // namespace

void WingAnim::Load(const engine::PropertyBag& bag) {
  bag.Read("wingTemplate", wingTemplate);
  bag.Read("matchWingParent", matchWingParentPath);
  bag.Read("dbWingParent", dbWingParentPath);
}

void WingAnim::Awake() {
  matchWingParent = FindObject(matchWingParentPath);
  dbWingParent = FindObject(dbWingParentPath);
  if (auto* engine = engine::Engine::Current()) audioManagerIns = engine->GetScene().FindObjectOfType<AudioManager>(true);
}

void WingAnim::Start() { next_spawn_time = 0.2f; }

void WingAnim::WingsAnim() {
  if (audioManagerIns) audioManagerIns->CoinCollectionSound();
  StartCoroutine(SpawnWings());
}

void WingAnim::DBWingsAnim() {
  if (audioManagerIns) audioManagerIns->CoinCollectionSound();
  StartCoroutine(SpawnDBWings());
}

void WingAnim::InitWings() {
  tPos = kMatchTarget;
  SpawnCoin(matchWingParent.Get(), kMatchLeftStart, tPos);
  SpawnCoin(matchWingParent.Get(), kMatchRightStart, tPos);
}

void WingAnim::InitDBWings() {
  tPos = kBonusTarget;
  SpawnCoin(dbWingParent.Get(), kBonusStart, tPos);
}

// Without a template or a parent layer the coin is skipped with a log line, and the flight's
// schedule and end action carry on regardless.
void WingAnim::SpawnCoin(engine::GameObject* parent, engine::Vec3 position, engine::Vec3 target) {
  auto* engine = engine::Engine::Current();
  if (!engine) return;
  const engine::GameObject* coinTemplate = engine->GetResources().LoadTemplate(wingTemplate);
  if (!coinTemplate || !parent) {
    engine::Log::Debug("coin not spawned: the template \"" + wingTemplate + "\" or its coin layer is missing");
    return;
  }
  auto* coin = engine->GetScene().Instantiate(*coinTemplate, parent, position, 0.f);
  if (!coin) return;
  // The target differs per flight, so it is set on the new instance and not on the shared
  // template.
  if (auto* move = coin->GetComponent<MoveWing>()) move->targetPos = target;
}

// With next_spawn_time at 0.2, pairs of coins start at about 0.2, 0.4, 0.6 and 0.8 s, until the
// repeat is cancelled around the 1 s mark. The boxes are looked up only after the waits, so no raw
// pointer is held across a suspension.
engine::Routine WingAnim::SpawnWings() {
  InvokeRepeating(std::string(kInitWingsName), [this] { InitWings(); }, next_spawn_time, next_spawn_time);
  co_await engine::Wait{kSpawnSeconds};
  CancelInvoke(kInitWingsName);
  co_await engine::Wait{kEndWaitSeconds};
  auto* engine = engine::Engine::Current();
  auto* matchPanel = engine ? engine->GetScene().Find("MatchPanel") : nullptr;
  SetActive(matchPanel, "WingsBox", true);
  SetActive(matchPanel, "EmptyBox", false);
}

// Uses its own repeat name, so cancelling this flight leaves a running match flight alone.
engine::Routine WingAnim::SpawnDBWings() {
  InvokeRepeating(std::string(kInitDBWingsName), [this] { InitDBWings(); }, next_spawn_time, next_spawn_time);
  co_await engine::Wait{kSpawnSeconds};
  CancelInvoke(kInitDBWingsName);
  co_await engine::Wait{kEndWaitSeconds};
  auto* engine = engine::Engine::Current();
  if (auto* canvas = engine ? engine->GetScene().Find("DailyBonusCanvas") : nullptr) {
    canvas->SetActive(false);
  } else {
    engine::Log::Debug("daily-bonus flight end: \"DailyBonusCanvas\" not found");
  }
}

}  // namespace game
