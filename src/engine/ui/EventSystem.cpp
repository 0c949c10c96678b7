#include "engine/ui/EventSystem.hpp"

#include <optional>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {
namespace {

// The object drawn on top at the pointer: highest canvas sortingOrder, then latest in draw order.
struct Hit {
  GameObject* object = nullptr;
  int sortingOrder = 0;
};

bool CatchesPointer(const GameObject& object) {
  for (auto& component : object.Components()) {
    if (auto* widget = dynamic_cast<const Selectable*>(component.get()); widget && widget->enabled) return true;
    if (auto* image = dynamic_cast<const Image*>(component.get()); image && image->enabled && image->raycastTarget)
      return true;
  }
  return false;
}

// Depth-first in draw order, so of two hits in canvases of equal order the later one is on top.
void FindTopmost(GameObject& object, const Canvas* canvas, Vec2 point, Vec2 screen, std::optional<Hit>& top) {
  if (!object.ActiveSelf()) return;
  if (const auto* own = object.GetComponent<Canvas>()) canvas = own;
  if (canvas && CatchesPointer(object)) {
    if (const auto* box = object.GetComponent<RectTransform>()) {
      const Rect r = box->ScreenRect(screen);
      if (r.width > 0.f && r.height > 0.f && r.Contains(point) && (!top || canvas->sortingOrder >= top->sortingOrder))
        top = Hit{&object, canvas->sortingOrder};
    }
  }
  for (auto& child : object.Children()) FindTopmost(*child, canvas, point, screen, top);
}

// The widget that answers for what was hit: the first enabled one on the object or above it, so a
// button's own label or icon passes the click to the button.
Selectable* Handler(GameObject& hit) {
  for (GameObject* o = &hit; o; o = o->Parent())
    for (Selectable* widget : o->GetComponents<Selectable>())
      if (widget->enabled) return widget;
  return nullptr;
}

std::optional<Hit> Topmost(const Scene& scene, Vec2 point, Vec2 screen) {
  std::optional<Hit> top;
  for (auto& root : scene.Roots()) FindTopmost(*root, nullptr, point, screen, top);
  return top;
}

}  // namespace

GameObject* PointerTarget(const Scene& scene, Vec2 point, Vec2 screen) {
  const std::optional<Hit> top = Topmost(scene, point, screen);
  return top ? top->object : nullptr;
}

bool DispatchPointer(Scene& scene, const Input& input, Vec2 screen) {
  if (!input.PointerReleasedThisFrame()) return false;
  const Vec2 point = input.PointerPosition();
  const std::optional<Hit> top = Topmost(scene, point, screen);
  Selectable* found = top ? Handler(*top->object) : nullptr;
  const Ref<Selectable> handler(found);
  const Ref<GameObject> hit(top ? top->object : nullptr);

  // A release anywhere but on the field being edited ends that edit. Handles: an end-edit listener
  // may destroy other fields, or what was hit.
  std::vector<Ref<InputField>> leaving;
  for (InputField* field : scene.FindObjectsOfType<InputField>(true))
    if (field->IsFocused() && field != found) leaving.emplace_back(field);
  for (auto& field : leaving)
    if (field) field->EndEdit();

  if (!top) return false;
  if (!found) {
    if (hit) Log::Debug("release on \"" + hit->Name() + "\" stopped there: nothing clickable");
    return true;
  }
  if (!handler) {
    Log::Debug("release dropped: the widget under it was destroyed when an edit ended");
    return true;
  }
  if (!handler->IsInteractable()) {
    Log::Debug("release on \"" + handler->Owner().Name() + "\" stopped there: not interactable");
    return true;
  }
  handler->OnPointerClick();
  return true;
}

}  // namespace engine
