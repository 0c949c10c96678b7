#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"

namespace game {

// Flies one coin to targetPos in its container's local units, covering a fixed share of the
// remaining distance per second, and destroys the coin on arrival (within 1 unit, distance rounded
// to 2 decimals). Template: type "MoveWing" on the coin root; targetPos is set by the spawner.
class MoveWing final : public engine::BehaviourOf<MoveWing> {
 public:
  static constexpr std::string_view kTypeName = "MoveWing";
  static constexpr float kApproachRate = 6.f;

  engine::Vec3 targetPos;

  void Update() override;
};

}  // namespace game
