/*
 * Fits a layout made at a reference size onto a real screen, giving the pixel rectangle, its size
 * in layout units and the scale that ToScreen and ToUnits then use to convert both ways.
 */
#include "engine/scene/ScreenView.hpp"

#include <algorithm>

namespace engine {

ScreenView ScreenView::For(Vec2 screen, Vec2 reference) {
  if (screen.x <= 0.f || screen.y <= 0.f) return {{0.f, 0.f, std::max(0.f, screen.x), std::max(0.f, screen.y)}, screen, 1.f};
  if (reference.x <= 0.f || reference.y <= 0.f) return {{0.f, 0.f, screen.x, screen.y}, screen, 1.f};
  const bool portrait = reference.y >= reference.x;
  // Longer along the long side than the reference: fill the screen, scaled by the short side.
  if (portrait && screen.y * reference.x > reference.y * screen.x) {
    // With a 720 x 1280 reference, a 1080 x 2400 screen gives scale 1.5 and a size of 720 x 1600
    // units.
    const float scale = screen.x / reference.x;
    return {{0.f, 0.f, screen.x, screen.y}, {reference.x, screen.y / scale}, scale};
  }
  if (!portrait && screen.x * reference.y > reference.x * screen.y) {
    const float scale = screen.y / reference.y;
    return {{0.f, 0.f, screen.x, screen.y}, {screen.x / scale, reference.y}, scale};
  }
  // The smaller ratio keeps both sides inside the screen: 1536 x 2048 gives scale 1.6, so 1152 x
  // 2048 pixels with 192 left over on each side.
  const float scale = std::min(screen.x / reference.x, screen.y / reference.y);
  const float width = reference.x * scale;
  const float height = reference.y * scale;
  return {{(screen.x - width) / 2.f, (screen.y - height) / 2.f, width, height}, reference, scale};
}

Rect ScreenView::ToScreen(Rect r) const {
  return {rect.x + r.x * scale, rect.y + r.y * scale, r.width * scale, r.height * scale};
}

Vec2 ScreenView::ToUnits(Vec2 p) const {
  if (scale == 0.f) return {};
  return {(p.x - rect.x) / scale, (p.y - rect.y) / scale};
}

}  // namespace engine
