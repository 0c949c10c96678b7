/*
 * Moves a coin by a share of its remaining distance each frame, so it slows down near targetPos
 * and needs the arrival threshold to end its flight.
 */
#include "game/present/MoveWing.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"

namespace game {

namespace {
constexpr float kArrivalDistance = 1.f;
float RoundTo2(float value) { return std::round(value * 100.f) / 100.f; }
}  // namespace

void MoveWing::Update() {
  auto& transform = Owner().transform;
  if (RoundTo2(engine::Vec3::Distance(transform.localPosition, targetPos)) <= kArrivalDistance) {
    transform.localPosition = targetPos;
    // Nothing here may touch the owner after this call, hence the return.
    if (auto* scene = Owner().GetScene()) scene->Destroy(&Owner());
    return;
  }
  auto* engine = engine::Engine::Current();
  const float delta = engine ? engine->clock.DeltaTime() : 0.f;
  // A frame of 0.02 s covers 6 * 0.02 = 12% of what is left.
  transform.localPosition = engine::Vec3::Lerp(transform.localPosition, targetPos, kApproachRate * delta);
}

}  // namespace game
