#pragma once

#include "engine/scene/Behaviour.hpp"

namespace engine {

class PropertyBag;

// What every clickable widget (Button, Toggle, InputField) shares: the interactable flag and its
// answer to a click delivered by the event system. It is not a hit area: what lies under the pointer
// is decided by the event system from the object's RectTransform.
class Selectable : public Behaviour {
 public:
  bool interactable = true;

  // Interactable, enabled and active in its hierarchy: a click would do something.
  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  // The widget's reaction to a pointer release on it.
  virtual void OnPointerClick() = 0;

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
