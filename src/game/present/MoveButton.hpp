#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"

namespace game {

// Slides one settings-fan button between the fan's home position (0, -360, 0) and its own extended
// position, following the shell's flag isSetting: out while set; back home while clear, hiding
// its object once home. Showing the buttons is the shell's job.
//
// Scene: type "MoveButton" on each fan button. Property "targetPos": [x, y] or [x, y, z], the
// extended local position.
class MoveButton final : public engine::BehaviourOf<MoveButton> {
 public:
  static constexpr std::string_view kTypeName = "MoveButton";
  static constexpr engine::Vec3 kHomePosition{0.f, -360.f, 0.f};
  static constexpr float kSlideOutRate = 5.f;
  static constexpr float kSlideBackRate = 6.f;

  engine::Vec3 targetPos;
  engine::Vec3 dir;

  void Load(const engine::PropertyBag& bag) override;
  void Start() override;
  void Update() override;
};

}  // namespace game
