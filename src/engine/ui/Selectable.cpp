/*
 * Loads the saved flag that IsInteractable combines with the active state.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/res/PropertyBag.hpp"

namespace engine {

void Selectable::Load(const PropertyBag& bag) { bag.Read("interactable", interactable); }

}  // namespace engine
