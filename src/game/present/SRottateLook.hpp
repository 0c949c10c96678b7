#pragma once

#include <string_view>

#include "engine/scene/Behaviour.hpp"

namespace game {

// Spins a decoration clockwise (as the user sees it) at speed degrees per second.
// Scene: type "SRottateLook"; property "speed" (default 50).
class SRottateLook final : public engine::BehaviourOf<SRottateLook> {
 public:
  static constexpr std::string_view kTypeName = "SRottateLook";

  float speed = 50.f;

  void Load(const engine::PropertyBag& bag) override;
  void Update() override;
};

}  // namespace game
