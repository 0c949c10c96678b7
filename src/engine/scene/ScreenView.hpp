#pragma once

#include "engine/core/Math.hpp"

namespace engine {

// The part of the screen the game shows itself in, for a layout made at a reference size (the
// canvases' 720 x 1280). A screen of the reference's aspect is filled exactly. A screen longer along
// the reference's long side (a phone taller than 9:16) is filled too: the layout grows along that
// side, keeping the reference's short side, so nothing is cut off and no bars show. Any other screen
// (wider than 9:16, landscape) holds the reference scaled uniformly and centred between bars.
// Canvases lay themselves out in it and the camera draws and takes taps through it, so the world
// and the interface always share one rectangle. A zero reference or screen is the whole screen at
// one unit per pixel.
struct ScreenView {
  Rect rect;              // screen pixels, lower-left origin
  Vec2 size;              // in reference units: the reference, or longer along its long side
  float scale = 1.f;      // pixels per reference unit

  static ScreenView For(Vec2 screen, Vec2 reference);

  Rect ToScreen(Rect units) const;
  Vec2 ToUnits(Vec2 screenPoint) const;
};

}  // namespace engine
