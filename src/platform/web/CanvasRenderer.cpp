/*
 * Turns a scene into drawing calls on the page, between sosw_begin and sosw_end: the world's
 * sprites first, then the widgets of each canvas on top. DrawOrder supplies the order and most
 * sizes; the functions here skip what would not show, clamp colours and hand the rest over. Widget
 * boxes count y from the bottom of the screen and the page counts it from the top, so a top edge
 * becomes screen.y - y - height.
 */
#include "platform/web/CanvasRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/res/Sprite.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/DrawOrder.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "platform/sdl/ImageFill.hpp"
#include "platform/web/WebPage.hpp"

namespace platform::web {
namespace {

// std::clamp hands NaN back unchanged, as its comparisons are false, so NaN is turned into 0
// first.
float Unit(float value) { return std::clamp(std::isnan(value) ? 0.f : value, 0.f, 1.f); }

constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;

int Align(engine::TextAlignment alignment) {
  if (alignment == engine::TextAlignment::Center) return 1;
  if (alignment == engine::TextAlignment::Right) return 2;
  return 0;
}

// The width drawn, in pixels.
float Label(const std::string& text, int pixelSize, int minPixelSize, engine::Color color, bool bold,
            engine::TextAlignment alignment, engine::Rect box, engine::Vec2 screen) {
  if (text.empty() || color.a <= 0.f || box.width <= 0.f || pixelSize <= 0) return 0.f;
  // A box with y 100 and height 40 on a screen 1280 high has its top at 1140 for the page.
  return sosw_text(text.c_str(), pixelSize, minPixelSize, bold ? 1 : 0, Unit(color.r), Unit(color.g), Unit(color.b),
            Unit(color.a), Align(alignment), box.x, screen.y - box.y - box.height, box.width, box.height);
}

}  // namespace

bool CanvasRenderer::Draw(const engine::Scene& scene, engine::Vec2 screen) {
  // Reset for each frame; otherwise a single late picture would keep every later frame incomplete.
  complete_ = true;
  const engine::Camera* camera = engine::Camera::Main(scene);
  const engine::Color background = camera ? camera->backgroundColor : engine::Color{0.f, 0.f, 0.f, 1.f};
  sosw_begin(Unit(background.r), Unit(background.g), Unit(background.b));
  DrawWorld(scene, screen);
  for (const auto& entry : engine::DrawOrder::Canvases(scene)) {
    const engine::Canvas& canvas = *entry.second;
    engine::DrawOrder::Walk(*entry.first, canvas, screen, [&](const engine::GameObject& object, engine::Rect clip) {
      // Walk gives a clip with each object, so it is set before the object's parts are drawn. The
      // field comes last, which puts its text and caret over a background image on the same
      // object.
      Clip(clip, screen);
      if (const auto* image = object.GetComponent<engine::Image>(); image && image->enabled) DrawImage(*image, screen);
      if (const auto* text = object.GetComponent<engine::Text>(); text && text->enabled) DrawText(*text, canvas, screen);
      if (const auto* field = object.GetComponent<engine::InputField>()) DrawInputField(*field, canvas, screen);
    });
  }
  sosw_end();
  return complete_;
}

void CanvasRenderer::Clip(engine::Rect clip, engine::Vec2 screen) {
  sosw_clip(clip.x, screen.y - clip.y - clip.height, clip.width, clip.height);
}

void CanvasRenderer::DrawWorld(const engine::Scene& scene, engine::Vec2 screen) {
  const auto world = engine::DrawOrder::PlaceWorld(scene, screen);
  if (!world) return;
  Clip(world->clip, screen);
  for (const auto& [renderer, placed] : world->sprites) {
    const engine::Rect& box = placed.box;
    // The engine turns counter-clockwise for positive angles; the canvas turns clockwise.
    const int drawn = sosw_draw(placed.sprite->file.c_str(), box.x, box.y, box.width, box.height,
                                -placed.rotation * kDegrees, placed.centre.x, placed.centre.y, placed.flipX,
                                placed.flipY, Unit(renderer->color.r), Unit(renderer->color.g), Unit(renderer->color.b),
                                Unit(renderer->color.a), nullptr, 0);
    // The draw is made before this test, since inside the && it would be skipped once complete_
    // was false. Later pictures are still asked for.
    complete_ = complete_ && drawn != 0;
  }
}

void CanvasRenderer::DrawImage(const engine::Image& image, engine::Vec2 screen) {
  const auto* rect = image.Owner().GetComponent<engine::RectTransform>();
  if (!rect || image.color.a <= 0.f) return;
  engine::Rect box = rect->ScreenRect(screen);
  if (box.width <= 0.f || box.height <= 0.f) return;
  const engine::Sprite* sprite = image.GetSprite();
  // A picture that is named but missing leaves the widget empty rather than a coloured block.
  if (!sprite && !image.sprite.Path().empty()) return;
  // ImageBox may change the box, so the top edge and pivot below are taken from its result.
  box = engine::DrawOrder::ImageBox(box, sprite, image.preserveAspect);
  // fan_ still holds the last filled image's points, which would cut this one too. Left empty, it
  // stands for the whole picture.
  fan_.clear();
  if (image.type == engine::Image::Type::Filled && image.FillAmount() < 1.f) {
    std::vector<engine::Vec2> points;
    if (image.fillMethod == engine::Image::FillMethod::Radial360) {
      points = sdl::ImageFill::RadialFan(image.FillAmount(), image.fillOrigin, image.fillClockwise);
    } else {
      const engine::Rect part = image.fillMethod == engine::Image::FillMethod::Horizontal
                                    ? sdl::ImageFill::Horizontal(image.FillAmount(), image.fillOrigin)
                                    : sdl::ImageFill::Vertical(image.FillAmount(), image.fillOrigin);
      if (part.width <= 0.f || part.height <= 0.f) return;
      // The corners in order around the part: {0, 0, 0.25, 1} gives (0, 0), (0.25, 0), (0.25, 1),
      // (0, 1).
      points = {{part.x, part.y}, {part.x + part.width, part.y}, {part.x + part.width, part.y + part.height},
                {part.x, part.y + part.height}};
    }
    // Fewer than three points enclose nothing. Going on with none would pass a count of 0, as for
    // an image without a fill, and draw the picture whole.
    if (points.size() < 3) return;
    for (const engine::Vec2 point : points) {
      fan_.push_back(point.x);
      fan_.push_back(point.y);
    }
  }
  const float top = screen.y - box.y - box.height;
  const float pivotX = box.x + rect->pivot.x * box.width;
  // With y 100, height 200 and pivot.y 0.5 the pivot is 200 from the bottom, so 1080 from the top
  // of a 1280 screen.
  const float pivotY = screen.y - (box.y + rect->pivot.y * box.height);
  const int drawn = sosw_draw(sprite ? sprite->file.c_str() : nullptr, box.x, top, box.width, box.height,
                              -image.Owner().transform.Rotation() * kDegrees, pivotX, pivotY, 0, 0, Unit(image.color.r),
                              Unit(image.color.g), Unit(image.color.b), Unit(image.color.a), fan_.data(),
                              static_cast<int>(fan_.size() / 2));
  complete_ = complete_ && drawn != 0;
}

void CanvasRenderer::DrawText(const engine::Text& text, const engine::Canvas& canvas, engine::Vec2 screen) {
  const auto* rect = text.Owner().GetComponent<engine::RectTransform>();
  if (!rect) return;
  Label(text.text, engine::DrawOrder::TextPixels(text, canvas, screen), engine::DrawOrder::TextFitFloorPixels(text, canvas, screen),
        text.color, text.bold, text.alignment, rect->ScreenRect(screen), screen);
}

void CanvasRenderer::DrawInputField(const engine::InputField& field, const engine::Canvas& canvas, engine::Vec2 screen) {
  const engine::DrawOrder::FieldLabel label = engine::DrawOrder::LabelOf(field, canvas, screen);
  if (!label.text) return;
  // The text goes first because its drawn width places the caret; an empty text draws nothing and
  // answers 0.
  const float drawn = Label(*label.text, label.pixelSize, 0, label.color, false, engine::TextAlignment::Left, label.box, screen);
  if (!label.caret) return;
  const engine::Rect caret = label.Caret(drawn);
  const engine::Color ink = label.caretColor;
  // A null file names no picture to wait for, so the answer is not added to complete_.
  sosw_draw(nullptr, caret.x, screen.y - caret.y - caret.height, caret.width, caret.height, 0.f, 0.f, 0.f, 0, 0,
            Unit(ink.r), Unit(ink.g), Unit(ink.b), Unit(ink.a), nullptr, 0);
}

}  // namespace platform::web
