/*
 * Eases a button between two positions, choosing the direction anew each frame from
 * Shell::isSetting, so a flag that flips midway turns the button around from where it is.
 */
#include "game/present/MoveButton.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/Shell.hpp"

namespace game {

namespace {
constexpr float kArrivalDistance = 1.f;
float RoundTo2(float value) { return std::round(value * 100.f) / 100.f; }
float DeltaTime() {
  auto* engine = engine::Engine::Current();
  return engine ? engine->clock.DeltaTime() : 0.f;
}
}  // namespace

void MoveButton::Load(const engine::PropertyBag& bag) { bag.Read("targetPos", targetPos); }

void MoveButton::Start() {
  // With targetPos (100, -200, 0), dir is (-100, -160, 0): home minus dir gives the target, target
  // plus dir gives home.
  dir = kHomePosition - targetPos;
  Owner().transform.localPosition = kHomePosition;
}

void MoveButton::Update() {
  auto& position = Owner().transform.localPosition;
  if (Shell::isSetting) {
    position = engine::Vec3::Lerp(position, kHomePosition - dir, kSlideOutRate * DeltaTime());
    return;
  }
  const engine::Vec3 home = targetPos + dir;
  // Each step covers only a share of what remains, so arrival needs a tolerance; 1.004 rounds to 1
  // and counts.
  if (RoundTo2(engine::Vec3::Distance(position, home)) <= kArrivalDistance) {
    Owner().SetActive(false);
    return;
  }
  position = engine::Vec3::Lerp(position, home, kSlideBackRate * DeltaTime());
}

}  // namespace game
