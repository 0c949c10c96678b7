#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Object.hpp"
#include "engine/ui/PersistentCall.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class ToggleGroup;

// An on/off widget, alone or in a ToggleGroup (then at most one of the group is on). A click flips
// it, within the group's rules. Listeners hear only real changes; the scene file's bound calls
// ("onValueChanged") get "True" or "False" unless the binding carries an argument of its own.
// The group is named in the file ("group": the name of an object with a ToggleGroup) and looked up
// in the scene when the toggle wakes, or set at run time. Runtime listeners are not copied.
class Toggle final : public ComponentOf<Toggle, Selectable> {
 public:
  static constexpr std::string_view kTypeName = "Toggle";

  Toggle() = default;
  Toggle(const Toggle& other);

  std::vector<std::function<void(bool)>> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Sets the value within the group's rules and tells the listeners when it changed.
  void SetIsOn(bool value) { Set(value, true); }
  // The same without telling anyone, here or in the toggles the group turns off.
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }
  // What a click does: flips the value when interactable and active; false when dropped.
  bool Click();
  void OnPointerClick() override { Click(); }

  ToggleGroup* Group() const;
  // Joins group (null leaves any); an on toggle joining turns the group's others off.
  void SetGroup(ToggleGroup* group);
  const std::string& GroupName() const { return groupName_; }

  const std::vector<PersistentCall>& PersistentCalls() const { return persistentCalls_; }

  void Awake() override;
  void Start() override;
  void Load(const PropertyBag& bag) override;

 private:
  void Set(bool value, bool notify);
  void Notify();
  bool ResolveGroup();

  bool isOn_ = true;
  std::string groupName_;
  Ref<ToggleGroup> group_;
  std::vector<PersistentCall> persistentCalls_;
};

}  // namespace engine
