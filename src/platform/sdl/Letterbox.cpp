#include "platform/sdl/Letterbox.hpp"

#include <algorithm>

namespace platform::sdl {

engine::Rect Letterbox(engine::Vec2 screen, engine::Vec2 reference) {
  if (reference.x <= 0.f || reference.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return {0.f, 0.f, screen.x, screen.y};
  const float scale = std::min(screen.x / reference.x, screen.y / reference.y);
  const float width = reference.x * scale;
  const float height = reference.y * scale;
  return {(screen.x - width) / 2.f, (screen.y - height) / 2.f, width, height};
}

}  // namespace platform::sdl
