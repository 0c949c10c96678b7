/*
 * Enforces exclusivity through the toggles' own setters, which call back into the group: a toggle
 * turning on reaches NotifyToggleOn, which turns the others off by the same setter. Membership is
 * searched afresh in the scene on each call.
 */
#include "engine/ui/ToggleGroup.hpp"

#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Toggle.hpp"

namespace engine {

std::vector<Toggle*> ToggleGroup::Members() const {
  std::vector<Toggle*> members;
  const Scene* scene = Owner().GetScene();
  if (!scene) return members;
  for (Toggle* toggle : scene->FindObjectsOfType<Toggle>())
    if (toggle->Group() == this && toggle->IsActiveAndEnabled()) members.push_back(toggle);
  return members;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (const Toggle* toggle : Members())
    if (toggle->IsOn()) return true;
  return false;
}

// The toggle passed in must already be on. Each other member, as it turns off, asks AnyTogglesOn,
// and the last one would switch itself back on if it found none.
void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  // Handles, not pointers: a listener of one toggle may destroy another, or this group.
  std::vector<Ref<Toggle>> others;
  for (Toggle* member : Members())
    if (member != &toggle) others.emplace_back(member);
  const Ref<ToggleGroup> self(this);
  for (auto& other : others) {
    if (!self) return;
    if (!other) continue;
    if (notify) {
      other->SetIsOn(false);
    } else {
      other->SetIsOnWithoutNotify(false);
    }
  }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool allowed = allowSwitchOff;
  // Lifted for the loop, since Toggle::Set otherwise refuses to turn the last member off.
  allowSwitchOff = true;
  std::vector<Ref<Toggle>> members;
  for (Toggle* member : Members()) members.emplace_back(member);
  const Ref<ToggleGroup> self(this);
  for (auto& member : members) {
    if (!self) return;
    if (!member) continue;
    if (notify) {
      member->SetIsOn(false);
    } else {
      member->SetIsOnWithoutNotify(false);
    }
  }
  if (self) allowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState() {
  auto members = Members();
  if (members.empty()) return;
  if (!allowSwitchOff && !AnyTogglesOn()) {
    members.front()->SetIsOn(true);
    return;  // turning it on has switched the others off
  }
  // With members off, on, on, the second stays on and the third is turned off.
  for (Toggle* member : members)
    if (member->IsOn()) {
      NotifyToggleOn(*member);
      return;
    }
}

void ToggleGroup::Load(const PropertyBag& bag) { bag.Read("allowSwitchOff", allowSwitchOff); }

}  // namespace engine
