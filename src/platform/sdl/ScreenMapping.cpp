/*
 * Turns SDL's window points and finger fractions into the engine's lower-left pixels, and engine
 * rectangles back into SDL's, by scaling and flipping y.
 */
#include "platform/sdl/ScreenMapping.hpp"

#include <cmath>

namespace platform::sdl {

ScreenMapping::ScreenMapping(engine::Vec2 windowSize, engine::Vec2 drawableSize)
    : window_(windowSize.x > 0.f && windowSize.y > 0.f ? windowSize : drawableSize), drawable_(drawableSize) {}

engine::Vec2 ScreenMapping::PixelDensity() const {
  if (window_.x <= 0.f || window_.y <= 0.f) return {1.f, 1.f};
  return {drawable_.x / window_.x, drawable_.y / window_.y};
}

engine::Vec2 ScreenMapping::FromWindowPoint(float x, float y) const {
  const engine::Vec2 density = PixelDensity();
  return {x * density.x, drawable_.y - y * density.y};
}

engine::Vec2 ScreenMapping::FromFinger(float nx, float ny) const {
  return {nx * drawable_.x, (1.f - ny) * drawable_.y};
}

// Edges are rounded first and the size taken from them: {10.4, 20.5, 5.2, 10} on a drawable 100
// high becomes {10, 69, 6, 11}.
PixelRect ScreenMapping::ToPixelRect(engine::Rect r) const {
  const float left = std::floor(r.x);
  const float right = std::ceil(r.x + r.width);
  const float top = std::floor(drawable_.y - (r.y + r.height));
  const float bottom = std::ceil(drawable_.y - r.y);
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

}  // namespace platform::sdl
