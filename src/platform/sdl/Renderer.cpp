/*
 * Paints a scene in layers: background, world sprites, then canvases, each later layer over the
 * earlier ones. DrawOrder decides the order, the placement and the clips, while this code turns
 * them into SDL calls. Canvas boxes have their origin at the lower left, so each canvas draw flips
 * y just before handing its target to SDL. Textures and labels come from two caches, and a piece
 * without a texture is skipped unless it is meant as a plain coloured box.
 */
#include "platform/sdl/Renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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
#include "platform/sdl/ScreenMapping.hpp"

namespace platform::sdl {
namespace {

// NaN is replaced before the clamp, which would let it through to the integer conversion.
// Out-of-range values saturate, and 0.5 becomes 127.5, rounded to 128.
Uint8 Byte(float value) {
  return static_cast<Uint8>(std::lround(std::clamp(std::isnan(value) ? 0.f : value, 0.f, 1.f) * 255.f));
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, TextCache::Fonts fonts)
    : renderer_(renderer), textures_(renderer), texts_(renderer, std::move(fonts)) {}

engine::Vec2 Renderer::OutputSize() const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

void Renderer::Draw(const engine::Scene& scene) {
  const engine::Vec2 screen = OutputSize();
  const engine::Camera* camera = engine::Camera::Main(scene);
  const engine::Color background = camera ? camera->backgroundColor : engine::Color{0.f, 0.f, 0.f, 1.f};
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(background.r), Byte(background.g), Byte(background.b), 255);
  SDL_RenderClear(renderer_);
  // Solid fills, such as images without a sprite and the caret, use this mode, so a translucent
  // colour mixes with what lies beneath it.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  DrawWorld(scene, screen);
  for (const auto& [root, canvas] : engine::DrawOrder::Canvases(scene)) DrawCanvas(*root, *canvas, screen);
  // The clip is renderer state, so the last canvas's rectangle would otherwise limit whatever is
  // drawn next.
  SDL_RenderSetClipRect(renderer_, nullptr);
  texts_.EndFrame();
}

void Renderer::DrawWorld(const engine::Scene& scene, engine::Vec2 screen) {
  const auto world = engine::DrawOrder::PlaceWorld(scene, screen);
  if (!world) return;
  // The world shows through the same rectangle as the canvases, never over their bars.
  SetClip(world->clip, screen);
  for (const auto& [renderer, placed] : world->sprites) {
    const engine::Rect& box = placed.box;
    const TextureCache::Entry texture = textures_.Get(*placed.sprite, {box.width, box.height});
    if (!texture.texture) continue;
    // The placed box is used as it stands, without the y flip that canvas widgets need.
    const SDL_FRect target{box.x, box.y, box.width, box.height};
    int flip = SDL_FLIP_NONE;
    if (placed.flipX) flip |= SDL_FLIP_HORIZONTAL;
    if (placed.flipY) flip |= SDL_FLIP_VERTICAL;
    // Modulation stays on the texture after the draw, so it is set for every sprite and no tint
    // leaks from an earlier use.
    SDL_SetTextureColorMod(texture.texture, Byte(renderer->color.r), Byte(renderer->color.g), Byte(renderer->color.b));
    SDL_SetTextureAlphaMod(texture.texture, Byte(renderer->color.a));
    // The engine turns counter-clockwise for positive angles; SDL turns clockwise.
    SDL_RenderCopyExF(renderer_, texture.texture, nullptr, &target, -placed.rotation, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

// Replaces the previous clip rather than intersecting with it, so nested clips must already be
// combined in the rectangle passed in.
void Renderer::SetClip(engine::Rect clip, engine::Vec2 screen) {
  const PixelRect r = ScreenMapping(screen, screen).ToPixelRect(clip);
  const SDL_Rect rect{r.x, r.y, r.w, r.h};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void Renderer::DrawCanvas(const engine::GameObject& root, const engine::Canvas& canvas, engine::Vec2 screen) {
  // The clip is set again for each object because the walk may hand over a different one. On one
  // object the image lies under the text, and the text under the input field.
  engine::DrawOrder::Walk(root, canvas, screen, [&](const engine::GameObject& object, engine::Rect clip) {
    SetClip(clip, screen);
    if (const auto* image = object.GetComponent<engine::Image>(); image && image->enabled) DrawImage(*image, screen);
    if (const auto* text = object.GetComponent<engine::Text>(); text && text->enabled) DrawText(*text, canvas, screen);
    if (const auto* field = object.GetComponent<engine::InputField>()) DrawInputField(*field, canvas, screen);
  });
}

// Takes one of two paths: a plain copy or fill for a whole upright box, or a triangle fan for
// anything rotated or partly filled.
void Renderer::DrawImage(const engine::Image& image, engine::Vec2 screen) {
  const auto* rect = image.Owner().GetComponent<engine::RectTransform>();
  if (!rect || image.color.a <= 0.f) return;
  engine::Rect box = rect->ScreenRect(screen);
  if (box.width <= 0.f || box.height <= 0.f) return;

  const engine::Sprite* sprite = image.GetSprite();
  // A picture that is named but missing leaves the widget empty rather than a coloured block.
  if (!sprite && !image.sprite.Path().empty()) return;
  // Stays empty for an image that names no sprite, which is then drawn as a block of its colour.
  TextureCache::Entry texture;
  if (sprite) {
    // The texture is requested for the full widget box. Only afterwards may the box change to keep
    // the sprite's aspect, and everything below uses that final box.
    texture = textures_.Get(*sprite, {box.width, box.height});
    if (!texture.texture) return;
    box = engine::DrawOrder::ImageBox(box, sprite, image.preserveAspect);
  }

  const float rotation = image.Owner().transform.Rotation();
  const bool whole = image.type == engine::Image::Type::Simple || image.FillAmount() >= 1.f;
  // The target's top edge is measured from the top of the screen: on a screen 600 high, a box at y
  // 100 with height 50 starts at 600 - 100 - 50 = 450.
  if (whole && rotation == 0.f) {
    // The common case, a whole upright box: a plain copy or fill, much cheaper than triangles.
    const SDL_FRect target{box.x, screen.y - box.y - box.height, box.width, box.height};
    if (texture.texture) {
      SDL_SetTextureColorMod(texture.texture, Byte(image.color.r), Byte(image.color.g), Byte(image.color.b));
      SDL_SetTextureAlphaMod(texture.texture, Byte(image.color.a));
      SDL_RenderCopyF(renderer_, texture.texture, nullptr, &target);
    } else {
      SDL_SetRenderDrawColor(renderer_, Byte(image.color.r), Byte(image.color.g), Byte(image.color.b), Byte(image.color.a));
      SDL_RenderFillRectF(renderer_, &target);
    }
    return;
  }

  // The shown part of the unit box, as a fan of points (the first shared by every triangle).
  std::vector<engine::Vec2> fan;
  if (image.type == engine::Image::Type::Filled && image.fillMethod == engine::Image::FillMethod::Radial360) {
    fan = ImageFill::RadialFan(image.FillAmount(), image.fillOrigin, image.fillClockwise);
  } else {
    // A rotated image that is not a partial fill keeps this full box, so its fan is simply the
    // four corners.
    engine::Rect part{0.f, 0.f, 1.f, 1.f};
    if (image.type == engine::Image::Type::Filled)
      part = image.fillMethod == engine::Image::FillMethod::Horizontal ? ImageFill::Horizontal(image.FillAmount(), image.fillOrigin)
                                                                        : ImageFill::Vertical(image.FillAmount(), image.fillOrigin);
    if (part.width <= 0.f || part.height <= 0.f) return;
    fan = {{part.x, part.y}, {part.x + part.width, part.y}, {part.x + part.width, part.y + part.height}, {part.x, part.y + part.height}};
  }
  // A radial fill of zero gives no points at all, and fewer than three make no triangle.
  if (fan.size() < 3) return;

  // Turned about the pivot, counter-clockwise for positive angles as the engine measures them.
  const float angle = rotation * std::numbers::pi_v<float> / 180.f;
  const float cosine = std::cos(angle);
  const float sine = std::sin(angle);
  // The pivot is a fraction of the box, here the one already fitted to the aspect, so the picture
  // turns about a point of its visible area.
  const engine::Vec2 pivot{box.x + rect->pivot.x * box.width, box.y + rect->pivot.y * box.height};
  const SDL_Color tint{Byte(image.color.r), Byte(image.color.g), Byte(image.color.b), Byte(image.color.a)};
  // Maps a unit-box point to the screen: scale into the box, rotate about the pivot, then flip y.
  // At 90 degrees a point 10 right of the pivot lands 10 above it. The texture's v is flipped too,
  // because the unit box counts upwards and texture rows run downwards.
  auto vertex = [&](engine::Vec2 uv) {
    const float x = box.x + uv.x * box.width - pivot.x;
    const float y = box.y + uv.y * box.height - pivot.y;
    const float sx = pivot.x + x * cosine - y * sine;
    const float sy = pivot.y + x * sine + y * cosine;
    return SDL_Vertex{{sx, screen.y - sy}, tint, {uv.x, 1.f - uv.y}};
  };
  vertices_.clear();
  // Each pair of neighbouring edge points forms a triangle with the first point. Four points give
  // (0,1,2) and (0,2,3), so six vertices.
  for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
    vertices_.push_back(vertex(fan[0]));
    vertices_.push_back(vertex(fan[i]));
    vertices_.push_back(vertex(fan[i + 1]));
  }
  // The tint travels in the vertices here, so modulation left by an earlier plain copy is set back
  // to neutral.
  if (texture.texture) {
    SDL_SetTextureColorMod(texture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.texture, 255);
  }
  SDL_RenderGeometry(renderer_, texture.texture, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

// Draws one label, centred vertically in its box, and returns its width so that DrawInputField can
// place the caret after it. Nothing drawn counts as width 0.
float Renderer::DrawLabel(const std::string& text, int pixelSize, engine::Color color, bool bold,
                          engine::TextAlignment alignment, engine::Rect box, engine::Vec2 screen) {
  if (text.empty() || color.a <= 0.f || box.width <= 0.f || pixelSize <= 0) return 0.f;
  const TextCache::Label label =
      texts_.Get(text, pixelSize, color, bold, static_cast<int>(std::floor(box.width)), alignment);
  if (!label.texture) return 0.f;
  const float width = static_cast<float>(label.width);
  const float height = static_cast<float>(label.height);
  float left = box.x;
  if (alignment == engine::TextAlignment::Center) left = box.x + (box.width - width) / 2.f;
  if (alignment == engine::TextAlignment::Right) left = box.x + box.width - width;
  // With a screen 600 high, a box at y 100 of height 50 and a label 20 high, the top is 600 - 125
  // - 10 = 465.
  const float top = screen.y - (box.y + box.height / 2.f) - height / 2.f;
  // Whole-pixel positions keep the label's pixels aligned with the screen's, since a fractional
  // offset could blur the glyphs.
  const SDL_FRect target{std::round(left), std::round(top), width, height};
  // Only alpha is applied here, as the colour was already passed to the label cache.
  SDL_SetTextureAlphaMod(label.texture, Byte(color.a));
  SDL_RenderCopyF(renderer_, label.texture, nullptr, &target);
  return width;
}

void Renderer::DrawText(const engine::Text& text, const engine::Canvas& canvas, engine::Vec2 screen) {
  const auto* rect = text.Owner().GetComponent<engine::RectTransform>();
  if (!rect) return;
  const int pixelSize = engine::DrawOrder::TextPixels(text, canvas, screen);
  const engine::Rect box = rect->ScreenRect(screen);
  // Fitting needs a positive size and width. Without them the plain call below runs, and DrawLabel
  // rejects such values itself.
  if (text.fit && pixelSize > 0 && box.width > 0.f) {
    const int floor = engine::DrawOrder::TextFitFloorPixels(text, canvas, screen);
    const TextCache::Fitted fitted =
        texts_.Fit(text.text, pixelSize, floor, text.bold, static_cast<int>(std::floor(box.width)));
    // Both the text and the size come from the fitted result, since the two belong together.
    DrawLabel(fitted.text, fitted.pixelSize, text.color, text.bold, text.alignment, box, screen);
    return;
  }
  DrawLabel(text.text, pixelSize, text.color, text.bold, text.alignment, box, screen);
}

void Renderer::DrawInputField(const engine::InputField& field, const engine::Canvas& canvas, engine::Vec2 screen) {
  const engine::DrawOrder::FieldLabel label = engine::DrawOrder::LabelOf(field, canvas, screen);
  if (!label.text) return;
  // The drawn width feeds the caret position below, so the label has to be drawn first. An empty
  // text gives 0.
  const float drawn = DrawLabel(*label.text, label.pixelSize, label.color, false, engine::TextAlignment::Left, label.box, screen);
  if (!label.caret) return;
  const engine::Rect caret = label.Caret(drawn);
  const SDL_FRect target{caret.x, screen.y - caret.y - caret.height, caret.width, caret.height};
  SDL_SetRenderDrawColor(renderer_, Byte(label.caretColor.r), Byte(label.caretColor.g), Byte(label.caretColor.b),
                         Byte(label.caretColor.a));
  SDL_RenderFillRectF(renderer_, &target);
}

bool Renderer::SavePng(const std::string& file, std::string* error) const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  // The checks run in order and stop at the first failure, so no file is written unless the pixels
  // were read. The surface and the read use the same pixel format, and the surface's own pitch
  // accounts for padding at row ends.
  if (!surface || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0 ||
      IMG_SavePNG(surface.get(), file.c_str()) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace platform::sdl
