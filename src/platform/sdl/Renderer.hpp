#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "platform/sdl/SdlHandles.hpp"
#include "platform/sdl/TextCache.hpp"
#include "platform/sdl/TextureCache.hpp"

namespace engine {
class Canvas;
class GameObject;
class Image;
class InputField;
class Scene;
class Text;
}  // namespace engine

namespace platform::sdl {

// Draws one frame of the scene onto the window's back buffer: the camera's background, the world's
// sprites through the main camera (by sortingOrder, then creation order), then each root canvas by
// its sortingOrder with its widgets in hierarchy order (parents under children, earlier siblings
// under later ones), only what is active and enabled. Scroll views clip their content to their
// viewport, each canvas is clipped to its letterboxed box and the world to the camera's view, which
// is the same box for the canvases' reference size. It does not present the frame (the
// runner does, after an optional screenshot) and it never changes the scene.
class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, TextCache::Fonts fonts);

  void Draw(const engine::Scene& scene);
  // The back buffer as a PNG file: call after Draw and before presenting.
  bool SavePng(const std::string& file, std::string* error) const;

  TextureCache& Textures() { return textures_; }
  // Drawable size in pixels: the engine's screen.
  engine::Vec2 OutputSize() const;

 private:
  void DrawWorld(const engine::Scene& scene, engine::Vec2 screen);
  void DrawCanvas(const engine::GameObject& root, const engine::Canvas& canvas, engine::Vec2 screen);
  void DrawImage(const engine::Image& image, engine::Vec2 screen);
  // The label's width in pixels as drawn (0 when nothing was).
  float DrawLabel(const std::string& text, int pixelSize, engine::Color color, bool bold, engine::TextAlignment alignment,
                  engine::Rect box, engine::Vec2 screen);
  void DrawText(const engine::Text& text, const engine::Canvas& canvas, engine::Vec2 screen);
  void DrawInputField(const engine::InputField& field, const engine::Canvas& canvas, engine::Vec2 screen);
  void SetClip(engine::Rect clip, engine::Vec2 screen);

  SDL_Renderer* renderer_;
  TextureCache textures_;
  TextCache texts_;
  std::vector<SDL_Vertex> vertices_;  // reused between draws
};

}  // namespace platform::sdl
