/*
 * Converts between a normalized scroll position and the content box's anchored position. SetAxis
 * and Measure are inverses that compare the content and viewport rectangles in canvas space, one
 * axis at a time. Requests are held until ApplyRequests, which first lays out a grid on the
 * content so that the range reflects its present children. Content and Viewport look up their
 * paths on first use and keep the handles.
 */
#include "engine/ui/ScrollRect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/GridLayout.hpp"

namespace engine {
namespace {

constexpr int kHorizontal = 0;
constexpr int kVertical = 1;

float Along(Vec2 v, int axis) { return axis == kVertical ? v.y : v.x; }
float Min(const Rect& r, int axis) { return axis == kVertical ? r.y : r.x; }
float Extent(const Rect& r, int axis) { return axis == kVertical ? r.height : r.width; }

// NaN needs its own case, as clamp would pass it on into the content's position.
float Clamp01(float value) { return std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f); }

RectTransform* Resolve(Ref<RectTransform>& ref, const std::string& path, GameObject& owner) {
  // A live handle wins over the path, so one set at run time stays in use. A handle whose target
  // is gone is looked up again, and a failed lookup is retried on the next call.
  if (ref || path.empty()) return ref.Get();
  if (GameObject* object = owner.Find(path)) ref = object->GetComponent<RectTransform>();
  if (!ref) Log::Debug("scroll view \"" + owner.Name() + "\": no RectTransform at \"" + path + "\" below it");
  return ref.Get();
}

}  // namespace

// Pending requests are copied too, so a clone made before its first LateUpdate still opens at the
// requested position.
ScrollRect::ScrollRect(const ScrollRect& other)
    : ComponentOf(other),
      vertical(other.vertical),
      horizontal(other.horizontal),
      contentPath(other.contentPath),
      viewportPath(other.viewportPath),
      // Links named by path point into the original's tree: leave them for the copy to find again.
      content(other.contentPath.empty() ? other.content : Ref<RectTransform>{}),
      viewport(other.viewportPath.empty() ? other.viewport : Ref<RectTransform>{}),
      requestedVertical_(other.requestedVertical_),
      requestedHorizontal_(other.requestedHorizontal_) {}

RectTransform* ScrollRect::Content() { return Resolve(content, contentPath, Owner()); }

RectTransform* ScrollRect::Viewport() {
  if (RectTransform* own = Resolve(viewport, viewportPath, Owner())) return own;
  // A named viewport that cannot be found gives null; falling back to the own box would scroll
  // over the wrong range.
  return viewportPath.empty() ? Owner().GetComponent<RectTransform>() : nullptr;
}

void ScrollRect::SetAxis(int axis, float value, Vec2 screen) {
  if (!(axis == kVertical ? vertical : horizontal)) {
    Log::Debug("scroll view \"" + Owner().Name() + "\" does not scroll along that axis: position not set");
    return;
  }
  RectTransform* box = Content();
  RectTransform* view = Viewport();
  if (!box || !view) {
    Log::Debug("scroll view \"" + Owner().Name() + "\" has no content or viewport: position not set");
    return;
  }
  // Horizontal runs left to right; vertical's 0 is the bottom, so both read as "min edge moves back".
  const float position = Clamp01(value);
  const Rect contentRect = box->CanvasRect(screen);
  const Rect viewRect = view->CanvasRect(screen);
  // With a viewport from 0 to 200 and content 500 high, the range is 300. Position 1 wants the
  // content's bottom at -300, so the tops meet; position 0 wants it at 0, so the bottoms meet.
  const float range = Extent(contentRect, axis) - Extent(viewRect, axis);
  const float wantedMin = range > 0.f ? Min(viewRect, axis) - position * range
                                      : Min(viewRect, axis) - range * Along(box->pivot, axis);
  // A distance to move from where the content is now, so the result does not depend on how its
  // anchors are set.
  const float delta = wantedMin - Min(contentRect, axis);

  // The anchored position is in the parent's units; the parent chain may scale them.
  float unit = 1.f;
  // Measures how many canvas units one parent unit covers. If the parent is scaled by 2, a delta
  // of 40 moves the anchored position by 20. Without a parent box the unit stays 1.
  if (GameObject* parent = box->Owner().Parent())
    if (auto* parentRect = parent->GetComponent<RectTransform>())
      unit = Along(parentRect->ToCanvas({1.f, 1.f}, screen) - parentRect->ToCanvas({0.f, 0.f}, screen), axis);
  // A parent scaled to nothing has no usable unit, and dividing by it would give an infinite
  // position.
  if (unit == 0.f) return;
  Vec2 anchored = box->AnchoredPosition();
  (axis == kVertical ? anchored.y : anchored.x) += delta / unit;
  box->SetAnchoredPosition(anchored);
}

// Content 500 high with its bottom at -150, in a viewport from 0 to 200, reads as 150 / 300 = 0.5.
// Content placed outside the range reads as the nearer end.
float ScrollRect::Measure(int axis, Vec2 screen) {
  const float atRest = axis == kVertical ? 1.f : 0.f;
  RectTransform* box = Content();
  RectTransform* view = Viewport();
  if (!box || !view) return atRest;
  const Rect contentRect = box->CanvasRect(screen);
  const Rect viewRect = view->CanvasRect(screen);
  const float range = Extent(contentRect, axis) - Extent(viewRect, axis);
  // Also keeps the division below from dividing by zero.
  if (range <= 0.f) return atRest;
  return Clamp01((Min(viewRect, axis) - Min(contentRect, axis)) / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float value, Vec2 screen) { SetAxis(kVertical, value, screen); }
void ScrollRect::SetHorizontalNormalizedPosition(float value, Vec2 screen) { SetAxis(kHorizontal, value, screen); }
void ScrollRect::RequestVerticalNormalizedPosition(float value) { requestedVertical_ = Clamp01(value); }
void ScrollRect::RequestHorizontalNormalizedPosition(float value) { requestedHorizontal_ = Clamp01(value); }
float ScrollRect::VerticalNormalizedPosition(Vec2 screen) { return Measure(kVertical, screen); }
float ScrollRect::HorizontalNormalizedPosition(Vec2 screen) { return Measure(kHorizontal, screen); }

void ScrollRect::ApplyRequests(Vec2 screen) {
  if (!requestedVertical_ && !requestedHorizontal_) return;
  // The content's layout may not have run yet this frame; lay it out now so the range is current.
  if (RectTransform* box = Content())
    if (auto* grid = box->Owner().GetComponent<GridLayout>()) grid->Arrange(screen);
  // SetAxis may refuse, for a disabled axis or a missing box; the request is cleared all the same
  // and not tried again.
  if (requestedHorizontal_) SetAxis(kHorizontal, *requestedHorizontal_, screen);
  if (requestedVertical_) SetAxis(kVertical, *requestedVertical_, screen);
  requestedHorizontal_.reset();
  requestedVertical_.reset();
}

void ScrollRect::LateUpdate() {
  if (Engine* engine = Engine::Current()) ApplyRequests(engine->GetDevice().ScreenSize());
}

void ScrollRect::Load(const PropertyBag& bag) {
  bag.Read("vertical", vertical);
  bag.Read("horizontal", horizontal);
  bag.Read("content", contentPath);
  bag.Read("viewport", viewportPath);
  // Queued rather than applied, since moving the content needs a screen size and a resolved
  // content box.
  if (auto position = bag.Number("verticalNormalizedPosition"))
    RequestVerticalNormalizedPosition(static_cast<float>(*position));
  if (auto position = bag.Number("horizontalNormalizedPosition"))
    RequestHorizontalNormalizedPosition(static_cast<float>(*position));
}

}  // namespace engine
