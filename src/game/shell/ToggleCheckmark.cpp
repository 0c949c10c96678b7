/*
 * Looks up the toggle and the named child once at start, then compares the two every frame and
 * switches the child only when they differ.
 */
#include "game/shell/ToggleCheckmark.hpp"

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/ui/Toggle.hpp"

namespace game {

void ToggleCheckmark::Load(const engine::PropertyBag& bag) { bag.Read("mark", mark); }

void ToggleCheckmark::Start() {
  toggle_ = Owner().GetComponent<engine::Toggle>();
  // The loop does not stop at a match, so of several children with that name the last one is used.
  for (auto& child : Owner().Children())
    if (child->Name() == mark) mark_ = child.get();
  if (!toggle_ || !mark_)
    engine::Log::Debug("toggle mark of \"" + Owner().Name() + "\" not shown: no Toggle or no child \"" + mark + "\"");
  Sync();
}

// Every frame, since a reset switches the toggles without telling their listeners.
void ToggleCheckmark::Update() { Sync(); }

void ToggleCheckmark::Sync() {
  if (toggle_ && mark_ && mark_->ActiveSelf() != toggle_->IsOn()) mark_->SetActive(toggle_->IsOn());
}

}  // namespace game
