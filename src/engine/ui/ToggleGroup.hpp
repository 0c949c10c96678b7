#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class Toggle;

// Makes the toggles that name it exclusive: turning one on turns the others off. Without
// allowSwitchOff one of them is always on (an on toggle cannot be clicked off, and at start the
// first is turned on if none is). Members are the active, enabled toggles of the scene whose group
// is this one; the group keeps no list of its own, so nothing in it can go stale or be copied.
class ToggleGroup final : public BehaviourOf<ToggleGroup> {
 public:
  static constexpr std::string_view kTypeName = "ToggleGroup";

  bool allowSwitchOff = false;

  std::vector<Toggle*> Members() const;  // in scene order
  bool AnyTogglesOn() const;
  // Turns every member but toggle off; notify says whether their listeners hear of it.
  void NotifyToggleOn(Toggle& toggle, bool notify = true);
  void SetAllTogglesOff(bool notify = true);
  // Without allowSwitchOff and no member on, turns the first on; with several on, keeps the first.
  void EnsureValidState();

  void Start() override { EnsureValidState(); }
  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
