#pragma once

#include "engine/core/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/ScreenView.hpp"

namespace engine {

class Canvas;

// The layout box of an interface object, placed inside its parent's box by anchors (fractions of
// the parent box), a pivot (fraction of its own box) and a size delta (added to the anchored
// extent). The anchored position is the object's transform.localPosition x and y: the pivot's
// offset from the anchor point. Scale applies about the pivot and carries to the children.
// Rotation does not change the box (it only turns what is drawn).
class RectTransform final : public ComponentOf<RectTransform> {
 public:
  static constexpr std::string_view kTypeName = "RectTransform";

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.f, 100.f};

  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);

  // The box's size in its own units, given the screen (which sizes the root canvas).
  Vec2 Size(Vec2 screen) const;
  // The box relative to its own pivot, in its own units.
  Rect LocalRect(Vec2 screen) const;
  // The box in canvas units, origin at the canvas's lower-left corner.
  Rect CanvasRect(Vec2 screen) const;
  // The box in screen pixels; empty when the object is under no canvas.
  Rect ScreenRect(Vec2 screen) const;
  // A point of this box's local space (pivot origin) in canvas units.
  Vec2 ToCanvas(Vec2 local, Vec2 screen) const;
  // The canvas this object is drawn on: the nearest ancestor (or self) with a Canvas.
  Canvas* RootCanvas() const;

  void Load(const PropertyBag& bag) override;
};

// The root of a screen-space interface. Its box is the screen's view of the reference size (720 x
// 1280 by default, see ScreenView): scaled uniformly and centred between bars on a wider screen,
// grown along its long side (720 x H) on a longer one, so anchored layouts stretch to the edges; a
// zero reference size makes one canvas unit one pixel. Canvases draw, and take clicks, in
// sortingOrder (higher on top).
class Canvas final : public ComponentOf<Canvas> {
 public:
  static constexpr std::string_view kTypeName = "Canvas";

  int sortingOrder = 0;
  Vec2 referenceSize{720.f, 1280.f};

  ScreenView View(Vec2 screen) const;
  Vec2 Size(Vec2 screen) const;          // in canvas units
  float ScaleFactor(Vec2 screen) const;  // pixels per canvas unit
  Vec2 Offset(Vec2 screen) const;        // lower-left corner of the canvas on the screen, in pixels
  Rect ToScreen(Rect canvasRect, Vec2 screen) const;
  Vec2 ScreenToCanvas(Vec2 screenPoint, Vec2 screen) const;

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
