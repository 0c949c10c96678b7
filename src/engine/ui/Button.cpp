/*
 * Runs a click in two stages, first the calls bound in the scene file and then the run-time
 * listeners, while allowing for any of them destroying the button.
 */
#include "engine/ui/Button.hpp"

#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

Button::Button(const Button& other) : ComponentOf(other), persistentCalls_(other.persistentCalls_) {}

bool Button::Click() {
  if (!IsInteractable()) {
    Log::Debug("click on button \"" + Owner().Name() + "\" dropped: not interactable or not active");
    return false;
  }
  const Ref<Button> self(this);
  // Copies first: a call may add or remove listeners, or destroy this button.
  auto listeners = onClick;
  // A false result skips the listeners, yet Click still returns true because the click was
  // accepted.
  if (!InvokePersistentCalls(persistentCalls_, *this, {})) return true;
  for (auto& listener : listeners) {
    // Checked before each listener, since the previous one may have destroyed the button.
    if (!self) {
      Log::Debug("button destroyed during its click: remaining listeners dropped");
      break;
    }
    if (listener) listener();
  }
  return true;
}

void Button::Load(const PropertyBag& bag) {
  Selectable::Load(bag);
  persistentCalls_ = LoadPersistentCalls(bag, "onClick");
}

}  // namespace engine
