/*
 * Works out what is to be drawn, in which order and in which pixel boxes, without drawing
 * anything. For the world, PlaceWorld takes the main camera, gets the sorted renderers from
 * WorldSprites and has SpriteBoxOf place each one. For the interface, Canvases gives the root
 * canvases in order, the clip methods bound what may show, and the rest size images, texts and
 * input fields. Results are computed afresh from the scene and the screen size on each call.
 */
#include "engine/ui/DrawOrder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/res/Sprite.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/ScreenView.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"

namespace engine {
namespace {

// Rectangles that don't meet give zero width or height, never a negative one: spans 0 to 10 and 20
// to 30 give left 20 and right 10, clamped to width 0.
Rect Intersect(Rect a, Rect b) {
  const float left = std::max(a.x, b.x);
  const float bottom = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width);
  const float top = std::min(a.y + a.height, b.y + b.height);
  return {left, bottom, std::max(0.f, right - left), std::max(0.f, top - bottom)};
}

// Placeholder text is drawn lighter than typed text, and both leave a margin inside the field.
constexpr Color kFieldText{0.1f, 0.1f, 0.1f, 1.f};
constexpr Color kFieldPlaceholder{0.55f, 0.55f, 0.55f, 1.f};
constexpr float kFieldFontShare = 0.45f;  // of the field's height
constexpr float kFieldMargin = 16.f;      // canvas units
constexpr float kCaretHeightShare = 1.2f;  // of the field's font size
constexpr float kCaretWidth = 3.f;         // canvas units

}  // namespace

// Lower sortingOrder comes first, and ties go by the owner's Serial(). Orders 0, 2, 0 with serials
// 7, 3, 5 come out as serials 5, 7, 3. The stable sort keeps the found order for renderers on the
// same object.
std::vector<const SpriteRenderer*> DrawOrder::WorldSprites(const Scene& scene) {
  std::vector<SpriteRenderer*> found = scene.FindObjectsOfType<SpriteRenderer>();
  std::vector<const SpriteRenderer*> sprites(found.begin(), found.end());
  std::erase_if(sprites, [](const SpriteRenderer* s) { return !s->enabled || s->color.a <= 0.f; });
  std::stable_sort(sprites.begin(), sprites.end(), [](const auto* a, const auto* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->Owner().Serial() < b->Owner().Serial();
  });
  return sprites;
}

// No value means there is no usable camera or screen; a value with an empty sprite list means the
// camera works but has nothing to place.
std::optional<DrawOrder::PlacedWorld> DrawOrder::PlaceWorld(const Scene& scene, Vec2 screen) {
  const Camera* camera = Camera::Main(scene);
  if (!camera || camera->orthographicSize <= 0.f || screen.y <= 0.f) return std::nullopt;
  const float pixelsPerUnit = camera->PixelsPerUnit(screen);
  if (pixelsPerUnit <= 0.f) return std::nullopt;
  PlacedWorld world{camera->ViewRect(screen), {}};
  for (const SpriteRenderer* renderer : WorldSprites(scene))
    if (const auto placed = SpriteBoxOf(*renderer, *camera, screen, pixelsPerUnit))
      world.sprites.emplace_back(renderer, *placed);
  return world;
}

// The size uses the absolute scale while its sign goes into the flips: size 2 at scale -1.5 and
// 100 pixels per unit is 300 pixels wide and mirrored.
std::optional<DrawOrder::SpriteBox> DrawOrder::SpriteBoxOf(const SpriteRenderer& renderer, const Camera& camera,
                                                           Vec2 screen, float pixelsPerUnit) {
  const Sprite* sprite = renderer.GetSprite();
  if (!sprite) return std::nullopt;
  const Transform& transform = renderer.Owner().transform;
  const Vec3 scale = transform.LossyScale();
  const Vec2 size = sprite->Size();
  const float width = size.x * std::abs(scale.x) * pixelsPerUnit;
  const float height = size.y * std::abs(scale.y) * pixelsPerUnit;
  // A zero scale or an empty sprite leaves nothing to draw, so the renderer is skipped.
  if (width <= 0.f || height <= 0.f) return std::nullopt;
  const Vec2 lowerLeft = camera.WorldToScreen(transform.Position(), screen);
  // Turns a height measured from the bottom into one measured from the top: on a screen 1280 high,
  // 300 becomes 980.
  const Vec2 centre{lowerLeft.x, screen.y - lowerLeft.y};
  // The box is the unrotated one, with the rotation handed over beside it. Comparing with != lets
  // a flip and a negative scale cancel out.
  return SpriteBox{sprite,
                   {centre.x - width / 2.f, centre.y - height / 2.f, width, height},
                   centre,
                   transform.Rotation(),
                   renderer.flipX != (scale.x < 0.f),
                   renderer.flipY != (scale.y < 0.f)};
}

// Looks only at root objects, so a Canvas deeper in the tree isn't listed. Equal sortingOrder
// keeps the order of the roots.
std::vector<std::pair<const GameObject*, const Canvas*>> DrawOrder::Canvases(const Scene& scene) {
  std::vector<std::pair<const GameObject*, const Canvas*>> canvases;
  for (const auto& root : scene.Roots())
    if (root->ActiveSelf())
      if (const auto* canvas = root->GetComponent<Canvas>()) canvases.emplace_back(root.get(), canvas);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.second->sortingOrder < b.second->sortingOrder; });
  return canvases;
}

// Keeps a canvas out of the bars beside its view.
Rect DrawOrder::CanvasClip(const Canvas& canvas, Vec2 screen) { return ScreenView::For(screen, canvas.referenceSize).rect; }

// Gives the clip for what lies below object. Intersecting with the incoming clip means nested
// scroll areas can only narrow it, never widen it.
Rect DrawOrder::ChildClip(const GameObject& object, Rect clip, Vec2 screen) {
  if (auto* scroll = object.GetComponent<ScrollRect>(); scroll && scroll->enabled)
    if (RectTransform* viewport = scroll->Viewport()) return Intersect(clip, viewport->ScreenRect(screen));
  return clip;
}

// The smaller ratio makes the whole sprite fit: a 50 x 50 sprite in a 200 x 100 box has ratios 4
// and 2, so it becomes 100 x 100, set in 50 from the left. The size checks also keep the divisions
// from dividing by zero.
Rect DrawOrder::ImageBox(Rect box, const Sprite* sprite, bool preserveAspect) {
  if (!sprite || !preserveAspect || sprite->pixelSize.x <= 0.f || sprite->pixelSize.y <= 0.f) return box;
  const float scale = std::min(box.width / sprite->pixelSize.x, box.height / sprite->pixelSize.y);
  const float width = sprite->pixelSize.x * scale;
  const float height = sprite->pixelSize.y * scale;
  return {box.x + (box.width - width) / 2.f, box.y + (box.height - height) / 2.f, width, height};
}

// Only the vertical scale counts: font size 28 at 1.5 pixels per unit and scale 1 gives 42.
int DrawOrder::TextPixels(const Text& text, const Canvas& canvas, Vec2 screen) {
  const float scale = canvas.ScaleFactor(screen) * std::abs(text.Owner().transform.LossyScale().y);
  return static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale));
}

// Zero is kept to mean that the text doesn't fit itself, so a fitting text gets at least 1.
int DrawOrder::TextFitFloorPixels(const Text& text, const Canvas& canvas, Vec2 screen) {
  if (!text.fit) return 0;
  const float scale = canvas.ScaleFactor(screen) * std::abs(text.Owner().transform.LossyScale().y);
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(text.FitFloor()) * scale)));
}

// The label points at the field's own strings instead of copying them, so use it before the field
// changes or goes away. Without a RectTransform the label is returned as it was constructed.
DrawOrder::FieldLabel DrawOrder::LabelOf(const InputField& field, const Canvas& canvas, Vec2 screen) {
  FieldLabel label;
  const auto* rect = field.Owner().GetComponent<RectTransform>();
  if (!rect) return label;
  const bool empty = field.Text().empty();
  const Rect box = rect->ScreenRect(screen);
  const float margin = kFieldMargin * canvas.ScaleFactor(screen);
  label.text = empty ? &field.placeholder : &field.Text();
  label.color = empty ? kFieldPlaceholder : kFieldText;
  // The margin comes off both sides; a box 20 wide with margin 16 would reach -12, so the width
  // stops at 0.
  label.box = {box.x + margin, box.y, std::max(0.f, box.width - 2.f * margin), box.height};
  label.pixelSize = static_cast<int>(std::lround(box.height * kFieldFontShare));
  label.placeholder = empty;
  label.caret = field.IsFocused();
  label.caretColor = kFieldText;
  label.caretHeight = static_cast<float>(label.pixelSize) * kCaretHeightShare;
  // At half a pixel per unit the caret would be 1.5 pixels wide; the floor of 2 keeps it visible.
  label.caretWidth = std::max(2.f, kCaretWidth * canvas.ScaleFactor(screen));
  return label;
}

// The caret follows the drawn text but stops at the box's right edge; with a placeholder it stands
// at the left. Here y grows upward: for a box at y 100, 80 high, and a caret of 43.2, top rounds
// from 161.6 to 162 and the caret starts at 118.8.
Rect DrawOrder::FieldLabel::Caret(float drawnWidth) const {
  const float x = std::round(std::min(box.x + (placeholder ? 0.f : drawnWidth), box.x + box.width));
  const float top = std::round(box.y + box.height / 2.f + caretHeight / 2.f);
  return {x, top - caretHeight, caretWidth, caretHeight};
}

}  // namespace engine
