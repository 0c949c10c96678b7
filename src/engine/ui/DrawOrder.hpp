#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class Camera;
class Canvas;
class GameObject;
class InputField;
class Scene;
class SpriteRenderer;
class Text;
struct Sprite;

// What every renderer of the scene (the window's, the browser's) draws, in which order and in
// which boxes, so that they draw the same picture: the world's sprites by sortingOrder then
// creation order, the root canvases by sortingOrder, each canvas's widgets in hierarchy order
// (parents under children, earlier siblings under later ones) clipped to their canvas's view and
// to the viewports of the scroll views above them, and the sizes of text and of the field labels.
// It draws nothing itself.
class DrawOrder {
 public:
  // Enabled and visible world sprites, back to front.
  static std::vector<const SpriteRenderer*> WorldSprites(const Scene& scene);
  // Where a world sprite lies on the screen, in pixels with the origin at the upper left (as both
  // drawing APIs count): its box, the centre it turns about, its turn in the engine's degrees
  // (counter-clockwise) and its mirroring. Nothing for a sprite with no picture or no area.
  struct SpriteBox {
    const Sprite* sprite = nullptr;
    Rect box;
    Vec2 centre;
    float rotation = 0.f;
    bool flipX = false;
    bool flipY = false;
  };
  static std::optional<SpriteBox> SpriteBoxOf(const SpriteRenderer& renderer, const Camera& camera, Vec2 screen,
                                              float pixelsPerUnit);
  // The world as it lands on the screen: the main camera's view rectangle (what the world is
  // clipped to, never the canvases' bars) and each of WorldSprites placed by SpriteBoxOf, back to
  // front. Nothing without a camera that shows anything.
  struct PlacedWorld {
    Rect clip;
    std::vector<std::pair<const SpriteRenderer*, SpriteBox>> sprites;
  };
  static std::optional<PlacedWorld> PlaceWorld(const Scene& scene, Vec2 screen);
  // Active root canvases, back to front.
  static std::vector<std::pair<const GameObject*, const Canvas*>> Canvases(const Scene& scene);

  // Calls visit(object, clip) for each active object of a canvas in drawing order, with the
  // rectangle (screen pixels, lower-left origin) its drawing is clipped to; nothing under an empty clip.
  template <class Visit>
  static void Walk(const GameObject& root, const Canvas& canvas, Vec2 screen, Visit&& visit) {
    WalkFrom(root, CanvasClip(canvas, screen), screen, visit);
  }

  // An image's box on the screen, fitted inside its rectangle with the picture's proportions when
  // it keeps them.
  static Rect ImageBox(Rect box, const Sprite* sprite, bool preserveAspect);
  // A text's size in pixels on the screen, and (fit on) the smallest it may shrink to; 0 when off.
  static int TextPixels(const Text& text, const Canvas& canvas, Vec2 screen);
  static int TextFitFloorPixels(const Text& text, const Canvas& canvas, Vec2 screen);

  // An input field's label: the typed text, or the lighter placeholder while it is empty, inside a
  // margin, at a size from the field's height; and while the field is edited, a steady caret after
  // the typed text (typing only adds and removes at the end) or in front of the placeholder.
  struct FieldLabel {
    const std::string* text = nullptr;
    Color color;
    Rect box;
    int pixelSize = 0;
    bool placeholder = false;
    bool caret = false;
    Color caretColor;
    float caretWidth = 0.f;
    float caretHeight = 0.f;
    // The caret's rectangle once the label was drawn `drawnWidth` pixels wide.
    Rect Caret(float drawnWidth) const;
  };
  static FieldLabel LabelOf(const InputField& field, const Canvas& canvas, Vec2 screen);

 private:
  static Rect CanvasClip(const Canvas& canvas, Vec2 screen);
  // The clip of an object's children: its own, narrowed to its viewport for a scroll view.
  static Rect ChildClip(const GameObject& object, Rect clip, Vec2 screen);

  template <class Visit>
  static void WalkFrom(const GameObject& object, Rect clip, Vec2 screen, Visit& visit);
};

}  // namespace engine

#include "engine/scene/GameObject.hpp"

namespace engine {

template <class Visit>
void DrawOrder::WalkFrom(const GameObject& object, Rect clip, Vec2 screen, Visit& visit) {
  if (!object.ActiveSelf() || clip.width <= 0.f || clip.height <= 0.f) return;
  visit(object, clip);
  const Rect inner = ChildClip(object, clip, screen);
  for (const auto& child : object.Children()) WalkFrom(*child, inner, screen, visit);
}

}  // namespace engine
