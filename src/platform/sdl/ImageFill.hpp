#pragma once

#include <vector>

#include "engine/core/Math.hpp"

namespace platform::sdl {

// The visible part of a filled image, in the image's own unit box (0..1 each way, v up), so it can
// be mapped onto any on-screen rectangle and onto the texture alike. A radial fill is a fan of
// triangles around the centre that reaches the box's edges exactly (corners included); an axis
// fill is a sub-box. Nothing here draws.
class ImageFill {
 public:
  // Fan points: the centre first, then the edge points in sweep order; empty for nothing to show.
  // Origins: 0 bottom, 1 right, 2 top, 3 left; clockwise as seen on the screen.
  static std::vector<engine::Vec2> RadialFan(float amount, int origin, bool clockwise);
  // The shown part of an axis fill; origin 0 grows from the left (bottom), 1 from the right (top).
  static engine::Rect Horizontal(float amount, int origin);
  static engine::Rect Vertical(float amount, int origin);
};

}  // namespace platform::sdl
