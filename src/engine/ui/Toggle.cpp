#include "engine/ui/Toggle.hpp"

#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/ToggleGroup.hpp"

namespace engine {

Toggle::Toggle(const Toggle& other)
    : ComponentOf(other),
      isOn_(other.isOn_),
      groupName_(other.groupName_),
      group_(other.group_),
      persistentCalls_(other.persistentCalls_) {}

ToggleGroup* Toggle::Group() const { return group_.Get(); }

void Toggle::Set(bool value, bool notify) {
  if (isOn_ == value) return;
  const bool before = isOn_;
  isOn_ = value;
  ToggleGroup* group = group_.Get();
  if (group && group->IsActiveAndEnabled() && IsActiveAndEnabled()) {
    // Turning on switches the others off; turning the last one off is refused without allowSwitchOff.
    if (isOn_ || (!group->AnyTogglesOn() && !group->allowSwitchOff)) {
      isOn_ = true;
      const Ref<Toggle> self(this);
      group->NotifyToggleOn(*this, notify);
      if (!self) return;
    }
  }
  if (isOn_ != before && notify) Notify();
}

void Toggle::Notify() {
  const bool value = isOn_;
  auto listeners = onValueChanged;
  const Ref<Toggle> self(this);
  if (!InvokePersistentCalls(persistentCalls_, *this, value ? "True" : "False")) return;
  for (auto& listener : listeners) {
    if (!self) {
      Log::Debug("toggle destroyed while notifying: remaining listeners dropped");
      return;
    }
    if (listener) listener(value);
  }
}

bool Toggle::Click() {
  if (!IsInteractable()) {
    Log::Debug("click on toggle \"" + Owner().Name() + "\" dropped: not interactable or not active");
    return false;
  }
  SetIsOn(!isOn_);
  return true;
}

void Toggle::SetGroup(ToggleGroup* group) {
  group_ = group;
  if (group && isOn_ && IsActiveAndEnabled() && group->IsActiveAndEnabled()) group->NotifyToggleOn(*this);
}

bool Toggle::ResolveGroup() {
  if (group_ || groupName_.empty()) return true;
  Scene* scene = Owner().GetScene();
  GameObject* object = scene ? scene->Find(groupName_) : nullptr;
  if (object) group_ = object->GetComponent<ToggleGroup>();
  return static_cast<bool>(group_);
}

void Toggle::Awake() { ResolveGroup(); }

void Toggle::Start() {
  // The group may belong to a tree that arrived after this toggle woke; that is the last chance.
  if (!ResolveGroup()) {
    Log::Debug("toggle \"" + Owner().Name() + "\" has no group: no object \"" + groupName_ +
               "\" with a ToggleGroup in the scene");
    return;
  }
  // A toggle that appears on in a group already running takes over from the one that was on.
  ToggleGroup* group = group_.Get();
  if (group && isOn_ && group->HasStarted() && group->IsActiveAndEnabled()) group->NotifyToggleOn(*this);
}

void Toggle::Load(const PropertyBag& bag) {
  Selectable::Load(bag);
  bag.Read("isOn", isOn_);
  bag.Read("group", groupName_);
  persistentCalls_ = LoadPersistentCalls(bag, "onValueChanged");
}

}  // namespace engine
