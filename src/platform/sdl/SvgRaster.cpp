#include "platform/sdl/SvgRaster.hpp"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

int SvgRaster::Bucket(float pixels) {
  float step = static_cast<float>(kSmallest);
  // Not-a-number and non-positive sizes get the smallest raster rather than none.
  if (!(pixels > step)) return kSmallest;
  while (step < pixels && step < static_cast<float>(kLargest)) step = std::ceil(step * kStep);
  return std::min(static_cast<int>(step), kLargest);
}

SvgRasterSize SvgRaster::For(engine::Vec2 intrinsic, engine::Vec2 onScreen) {
  if (!(intrinsic.x > 0.f) || !(intrinsic.y > 0.f)) intrinsic = {1.f, 1.f};
  // The scale that covers the drawn box on both axes, whatever stretching the box applies.
  const float scale = std::max(onScreen.x / intrinsic.x, onScreen.y / intrinsic.y);
  const bool wide = intrinsic.x >= intrinsic.y;
  const float longer = (wide ? intrinsic.x : intrinsic.y) * scale;
  const int longSide = Bucket(longer);
  const float ratio = wide ? intrinsic.y / intrinsic.x : intrinsic.x / intrinsic.y;
  const int shortSide = std::max(1, static_cast<int>(std::lround(static_cast<float>(longSide) * ratio)));
  return wide ? SvgRasterSize{longSide, shortSide} : SvgRasterSize{shortSide, longSide};
}

}  // namespace platform::sdl
