#pragma once

#include "engine/core/Math.hpp"

namespace platform::sdl {

// How big to rasterise a vector picture so it stays crisp where it is drawn. Sizes climb a ladder of
// steps a quarter apart, so a new raster usually has room to spare; a picture that grows a little
// past its raster (a pulsing button, a window being resized) is stretched by up to kSlack, and one
// that grows further is rasterised again at the next step. Shrinking never asks for a new raster:
// the larger one scales down cleanly.
struct SvgRasterSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const SvgRasterSize&, const SvgRasterSize&) = default;
};

class SvgRaster {
 public:
  static constexpr int kSmallest = 16;   // pixels along the longer side
  static constexpr int kLargest = 4096;  // what any renderer can hold as one texture
  static constexpr float kStep = 1.25f;
  // How much a raster may be stretched before it is redone: a few percent is not visible.
  static constexpr float kSlack = 0.05f;

  // The ladder step at or above `pixels` along the longer side.
  static int Bucket(float pixels);
  // The raster for a picture of intrinsic size (its own width and height) drawn over `onScreen`
  // pixels: the longer side is a ladder step, the aspect is the picture's own.
  static SvgRasterSize For(engine::Vec2 intrinsic, engine::Vec2 onScreen);
  // Whether a raster of size `cached` must be redone to draw the picture over `onScreen` pixels.
  static bool NeedsLarger(SvgRasterSize cached, engine::Vec2 onScreen) {
    const float limit = 1.f + kSlack;
    return onScreen.x > static_cast<float>(cached.width) * limit || onScreen.y > static_cast<float>(cached.height) * limit;
  }
};

}  // namespace platform::sdl
