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
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "platform/sdl/ImageFill.hpp"
#include "platform/sdl/Letterbox.hpp"
#include "platform/sdl/ScreenMapping.hpp"

namespace platform::sdl {
namespace {

Uint8 Byte(float value) {
  return static_cast<Uint8>(std::lround(std::clamp(std::isnan(value) ? 0.f : value, 0.f, 1.f) * 255.f));
}

engine::Rect Intersect(engine::Rect a, engine::Rect b) {
  const float left = std::max(a.x, b.x);
  const float bottom = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width);
  const float top = std::min(a.y + a.height, b.y + b.height);
  return {left, bottom, std::max(0.f, right - left), std::max(0.f, top - bottom)};
}

// Placeholder text is drawn lighter than typed text, and both leave a margin inside the field.
constexpr engine::Color kFieldText{0.1f, 0.1f, 0.1f, 1.f};
constexpr engine::Color kFieldPlaceholder{0.55f, 0.55f, 0.55f, 1.f};
constexpr float kFieldFontShare = 0.45f;  // of the field's height
constexpr float kFieldMargin = 16.f;      // canvas units
constexpr float kCaretHeightShare = 1.2f;  // of the field's font size
constexpr float kCaretWidth = 3.f;         // canvas units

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
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  DrawWorld(scene, screen);

  std::vector<std::pair<const engine::GameObject*, const engine::Canvas*>> canvases;
  for (const auto& root : scene.Roots())
    if (root->ActiveSelf())
      if (const auto* canvas = root->GetComponent<engine::Canvas>()) canvases.emplace_back(root.get(), canvas);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.second->sortingOrder < b.second->sortingOrder; });
  for (const auto& [root, canvas] : canvases) DrawCanvas(*root, *canvas, screen);
  SDL_RenderSetClipRect(renderer_, nullptr);
  texts_.EndFrame();
}

void Renderer::DrawWorld(const engine::Scene& scene, engine::Vec2 screen) {
  const engine::Camera* camera = engine::Camera::Main(scene);
  if (!camera || camera->orthographicSize <= 0.f || screen.y <= 0.f) return;
  std::vector<engine::SpriteRenderer*> sprites = scene.FindObjectsOfType<engine::SpriteRenderer>();
  std::erase_if(sprites, [](const engine::SpriteRenderer* s) { return !s->enabled || s->color.a <= 0.f; });
  std::stable_sort(sprites.begin(), sprites.end(), [](const auto* a, const auto* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->Owner().Serial() < b->Owner().Serial();
  });
  // The world shows through the same rectangle as the canvases, never over their bars.
  const float pixelsPerUnit = camera->PixelsPerUnit(screen);
  if (pixelsPerUnit <= 0.f) return;
  SetClip(camera->ViewRect(screen), screen);
  for (const engine::SpriteRenderer* renderer : sprites) {
    const engine::Sprite* sprite = renderer->GetSprite();
    if (!sprite) continue;
    const engine::Transform& transform = renderer->Owner().transform;
    const engine::Vec3 scale = transform.LossyScale();
    const engine::Vec2 size = sprite->Size();
    const float width = size.x * std::abs(scale.x) * pixelsPerUnit;
    const float height = size.y * std::abs(scale.y) * pixelsPerUnit;
    if (width <= 0.f || height <= 0.f) continue;
    const TextureCache::Entry texture = textures_.Get(*sprite, {width, height});
    if (!texture.texture) continue;
    const engine::Vec2 centre = camera->WorldToScreen(transform.Position(), screen);
    const SDL_FRect target{centre.x - width / 2.f, screen.y - centre.y - height / 2.f, width, height};
    int flip = SDL_FLIP_NONE;
    if (renderer->flipX != (scale.x < 0.f)) flip |= SDL_FLIP_HORIZONTAL;
    if (renderer->flipY != (scale.y < 0.f)) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(texture.texture, Byte(renderer->color.r), Byte(renderer->color.g), Byte(renderer->color.b));
    SDL_SetTextureAlphaMod(texture.texture, Byte(renderer->color.a));
    // The engine turns counter-clockwise for positive angles; SDL turns clockwise.
    SDL_RenderCopyExF(renderer_, texture.texture, nullptr, &target, -transform.Rotation(), nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

void Renderer::SetClip(engine::Rect clip, engine::Vec2 screen) {
  const PixelRect r = ScreenMapping(screen, screen).ToPixelRect(clip);
  const SDL_Rect rect{r.x, r.y, r.w, r.h};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void Renderer::DrawCanvas(const engine::GameObject& root, const engine::Canvas& canvas, engine::Vec2 screen) {
  DrawNode(root, canvas, Letterbox(screen, canvas.referenceSize), screen);
}

void Renderer::DrawNode(const engine::GameObject& object, const engine::Canvas& canvas, engine::Rect clip,
                        engine::Vec2 screen) {
  if (!object.ActiveSelf() || clip.width <= 0.f || clip.height <= 0.f) return;
  SetClip(clip, screen);
  if (const auto* image = object.GetComponent<engine::Image>(); image && image->enabled) DrawImage(*image, screen);
  if (const auto* text = object.GetComponent<engine::Text>(); text && text->enabled) DrawText(*text, canvas, screen);
  if (const auto* field = object.GetComponent<engine::InputField>()) DrawInputField(*field, canvas, screen);

  engine::Rect inner = clip;
  if (auto* scroll = object.GetComponent<engine::ScrollRect>(); scroll && scroll->enabled) {
    if (engine::RectTransform* viewport = scroll->Viewport())
      inner = Intersect(clip, viewport->ScreenRect(screen));
  }
  for (const auto& child : object.Children()) DrawNode(*child, canvas, inner, screen);
}

void Renderer::DrawImage(const engine::Image& image, engine::Vec2 screen) {
  const auto* rect = image.Owner().GetComponent<engine::RectTransform>();
  if (!rect || image.color.a <= 0.f) return;
  engine::Rect box = rect->ScreenRect(screen);
  if (box.width <= 0.f || box.height <= 0.f) return;

  const engine::Sprite* sprite = image.GetSprite();
  // A picture that is named but missing leaves the widget empty rather than a coloured block.
  if (!sprite && !image.sprite.Path().empty()) return;
  TextureCache::Entry texture;
  if (sprite) {
    texture = textures_.Get(*sprite, {box.width, box.height});
    if (!texture.texture) return;
    if (image.preserveAspect && sprite->pixelSize.x > 0.f && sprite->pixelSize.y > 0.f) {
      const float scale = std::min(box.width / sprite->pixelSize.x, box.height / sprite->pixelSize.y);
      const float width = sprite->pixelSize.x * scale;
      const float height = sprite->pixelSize.y * scale;
      box = {box.x + (box.width - width) / 2.f, box.y + (box.height - height) / 2.f, width, height};
    }
  }

  const float rotation = image.Owner().transform.Rotation();
  const bool whole = image.type == engine::Image::Type::Simple || image.FillAmount() >= 1.f;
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
    engine::Rect part{0.f, 0.f, 1.f, 1.f};
    if (image.type == engine::Image::Type::Filled)
      part = image.fillMethod == engine::Image::FillMethod::Horizontal ? ImageFill::Horizontal(image.FillAmount(), image.fillOrigin)
                                                                        : ImageFill::Vertical(image.FillAmount(), image.fillOrigin);
    if (part.width <= 0.f || part.height <= 0.f) return;
    fan = {{part.x, part.y}, {part.x + part.width, part.y}, {part.x + part.width, part.y + part.height}, {part.x, part.y + part.height}};
  }
  if (fan.size() < 3) return;

  // Turned about the pivot, counter-clockwise for positive angles as the engine measures them.
  const float angle = rotation * std::numbers::pi_v<float> / 180.f;
  const float cosine = std::cos(angle);
  const float sine = std::sin(angle);
  const engine::Vec2 pivot{box.x + rect->pivot.x * box.width, box.y + rect->pivot.y * box.height};
  const SDL_Color tint{Byte(image.color.r), Byte(image.color.g), Byte(image.color.b), Byte(image.color.a)};
  auto vertex = [&](engine::Vec2 uv) {
    const float x = box.x + uv.x * box.width - pivot.x;
    const float y = box.y + uv.y * box.height - pivot.y;
    const float sx = pivot.x + x * cosine - y * sine;
    const float sy = pivot.y + x * sine + y * cosine;
    return SDL_Vertex{{sx, screen.y - sy}, tint, {uv.x, 1.f - uv.y}};
  };
  vertices_.clear();
  for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
    vertices_.push_back(vertex(fan[0]));
    vertices_.push_back(vertex(fan[i]));
    vertices_.push_back(vertex(fan[i + 1]));
  }
  if (texture.texture) {
    SDL_SetTextureColorMod(texture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.texture, 255);
  }
  SDL_RenderGeometry(renderer_, texture.texture, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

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
  const float top = screen.y - (box.y + box.height / 2.f) - height / 2.f;
  const SDL_FRect target{std::round(left), std::round(top), width, height};
  SDL_SetTextureAlphaMod(label.texture, Byte(color.a));
  SDL_RenderCopyF(renderer_, label.texture, nullptr, &target);
  return width;
}

void Renderer::DrawText(const engine::Text& text, const engine::Canvas& canvas, engine::Vec2 screen) {
  const auto* rect = text.Owner().GetComponent<engine::RectTransform>();
  if (!rect) return;
  const float scale = canvas.ScaleFactor(screen) * std::abs(text.Owner().transform.LossyScale().y);
  const int pixelSize = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale));
  const engine::Rect box = rect->ScreenRect(screen);
  if (text.fit && pixelSize > 0 && box.width > 0.f) {
    const int floor = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.FitFloor()) * scale)));
    const TextCache::Fitted fitted =
        texts_.Fit(text.text, pixelSize, floor, text.bold, static_cast<int>(std::floor(box.width)));
    DrawLabel(fitted.text, fitted.pixelSize, text.color, text.bold, text.alignment, box, screen);
    return;
  }
  DrawLabel(text.text, pixelSize, text.color, text.bold, text.alignment, box, screen);
}

void Renderer::DrawInputField(const engine::InputField& field, const engine::Canvas& canvas, engine::Vec2 screen) {
  const auto* rect = field.Owner().GetComponent<engine::RectTransform>();
  if (!rect) return;
  const bool empty = field.Text().empty();
  const engine::Rect box = rect->ScreenRect(screen);
  const float margin = kFieldMargin * canvas.ScaleFactor(screen);
  const engine::Rect inner{box.x + margin, box.y, std::max(0.f, box.width - 2.f * margin), box.height};
  const int pixelSize = static_cast<int>(std::lround(box.height * kFieldFontShare));
  const float drawn = DrawLabel(empty ? field.placeholder : field.Text(), pixelSize,
                                empty ? kFieldPlaceholder : kFieldText, false, engine::TextAlignment::Left, inner, screen);
  if (!field.IsFocused()) return;
  // The caret: after the typed text (typing only adds and removes at the end), in front of the
  // placeholder. Steady, so an idle window has nothing to redraw.
  const float height = static_cast<float>(pixelSize) * kCaretHeightShare;
  const float width = std::max(2.f, kCaretWidth * canvas.ScaleFactor(screen));
  const float x = std::min(inner.x + (empty ? 0.f : drawn), inner.x + inner.width);
  const SDL_FRect caret{std::round(x), std::round(screen.y - (box.y + box.height / 2.f) - height / 2.f), width, height};
  SDL_SetRenderDrawColor(renderer_, Byte(kFieldText.r), Byte(kFieldText.g), Byte(kFieldText.b), Byte(kFieldText.a));
  SDL_RenderFillRectF(renderer_, &caret);
}

bool Renderer::SavePng(const std::string& file, std::string* error) const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0 ||
      IMG_SavePNG(surface.get(), file.c_str()) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace platform::sdl
