/*
 * Resolves interface boxes from anchors to canvas units and then to screen pixels. Size and
 * ToCanvas climb through parent RectTransforms until they meet an object with a Canvas, whose size
 * comes from ScreenView. CanvasRect maps two corners through ToCanvas, and ScreenRect passes the
 * result to the root canvas. Nothing is cached, so each query walks the chain again.
 */
#include "engine/scene/RectTransform.hpp"

#include <algorithm>

#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {
namespace {

const RectTransform* ParentRect(const GameObject& object) {
  return object.Parent() ? object.Parent()->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

Vec2 RectTransform::AnchoredPosition() const {
  const Vec3 p = OwnerTransform().localPosition;
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  OwnerTransform().localPosition.x = position.x;
  OwnerTransform().localPosition.y = position.y;
}

Vec2 RectTransform::Size(Vec2 screen) const {
  if (const auto* canvas = Owner().GetComponent<Canvas>()) return canvas->Size(screen);
  const RectTransform* parent = ParentRect(Owner());
  const Vec2 parentSize = parent ? parent->Size(screen) : Vec2{};
  // Anchors 0 to 1 in a parent 720 wide with sizeDelta -40 give 720 * 1 - 40 = 680. Equal anchors
  // leave sizeDelta alone as the size.
  return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::LocalRect(Vec2 screen) const {
  const Vec2 size = Size(screen);
  // A canvas box is centred on its origin whatever its pivot field says, matching the half size
  // that ToCanvas adds.
  const Vec2 p = Owner().GetComponent<Canvas>() ? Vec2{0.5f, 0.5f} : pivot;
  return {-size.x * p.x, -size.y * p.y, size.x, size.y};
}

Vec2 RectTransform::ToCanvas(Vec2 local, Vec2 screen) const {
  if (const auto* canvas = Owner().GetComponent<Canvas>()) return local + canvas->Size(screen) * 0.5f;
  const RectTransform* parent = ParentRect(Owner());
  const Vec3 scale = OwnerTransform().localScale;
  const Vec2 scaled{local.x * scale.x, local.y * scale.y};
  if (!parent) return scaled + AnchoredPosition();
  const Rect pr = parent->LocalRect(screen);
  // The anchor point lies between the two anchors at the pivot's fraction. With anchors 0 and 1
  // and pivot 0.5 it is 0.5, the middle of the parent: -360 + 720 * 0.5 = 0 in a centred parent
  // 720 wide.
  const Vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
  const Vec2 pivotInParent = Vec2{pr.x, pr.y} + Vec2{pr.width, pr.height} * anchor + AnchoredPosition();
  return parent->ToCanvas(pivotInParent + scaled, screen);
}

Rect RectTransform::CanvasRect(Vec2 screen) const {
  const Rect local = LocalRect(screen);
  const Vec2 a = ToCanvas({local.x, local.y}, screen);
  const Vec2 b = ToCanvas({local.x + local.width, local.y + local.height}, screen);
  // A negative scale swaps the corners, so min and abs keep the width and height non-negative.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Canvas* RectTransform::RootCanvas() const {
  for (GameObject* o = &Owner(); o; o = o->Parent())
    if (auto* canvas = o->GetComponent<Canvas>()) return canvas;
  return nullptr;
}

Rect RectTransform::ScreenRect(Vec2 screen) const {
  const Canvas* canvas = RootCanvas();
  if (!canvas) return {};
  return canvas->ToScreen(CanvasRect(screen), screen);
}

void RectTransform::Load(const PropertyBag& bag) {
  bag.Read("anchorMin", anchorMin);
  bag.Read("anchorMax", anchorMax);
  bag.Read("pivot", pivot);
  bag.Read("sizeDelta", sizeDelta);
  Vec2 anchored = AnchoredPosition();
  bag.Read("anchoredPosition", anchored);
  SetAnchoredPosition(anchored);
}

// The other canvas conversions go through this one view, which keeps size, scale and offset
// consistent.
ScreenView Canvas::View(Vec2 screen) const { return ScreenView::For(screen, referenceSize); }

float Canvas::ScaleFactor(Vec2 screen) const { return View(screen).scale; }

Vec2 Canvas::Size(Vec2 screen) const { return View(screen).size; }

Vec2 Canvas::Offset(Vec2 screen) const {
  const Rect r = View(screen).rect;
  return {r.x, r.y};
}

Rect Canvas::ToScreen(Rect r, Vec2 screen) const { return View(screen).ToScreen(r); }

Vec2 Canvas::ScreenToCanvas(Vec2 p, Vec2 screen) const { return View(screen).ToUnits(p); }

void Canvas::Load(const PropertyBag& bag) {
  bag.Read("sortingOrder", sortingOrder);
  bag.Read("referenceSize", referenceSize);
}

}  // namespace engine
