#pragma once

#include <vector>

#include "engine/core/Math.hpp"

namespace engine {
class Canvas;
class GameObject;
class Image;
class InputField;
class Scene;
class Text;
}  // namespace engine

namespace platform::web {

// Draws one frame of the scene on the page's canvas with the same rules as the window's renderer:
// the camera's background, the world's sprites (by sortingOrder, then creation order), then each
// root canvas by its sortingOrder with its widgets in hierarchy order, only what is active and
// enabled, scroll views clipped to their viewport and everything to the letterboxed view. Pictures
// and text are the browser's (WebPage.js); a picture still decoding is drawn on the next frame
// once it is ready. It never changes the scene.
class CanvasRenderer {
 public:
  // False when a picture was not ready yet: the frame must be drawn again once it is.
  bool Draw(const engine::Scene& scene, engine::Vec2 screen);

 private:
  void DrawWorld(const engine::Scene& scene, engine::Vec2 screen);
  void DrawImage(const engine::Image& image, engine::Vec2 screen);
  void DrawText(const engine::Text& text, const engine::Canvas& canvas, engine::Vec2 screen);
  void DrawInputField(const engine::InputField& field, const engine::Canvas& canvas, engine::Vec2 screen);
  void Clip(engine::Rect clip, engine::Vec2 screen);

  bool complete_ = true;
  std::vector<float> fan_;  // reused between draws
};

}  // namespace platform::web
