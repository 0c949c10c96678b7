#pragma once

#include "engine/core/Math.hpp"

namespace platform::sdl {

// Where a reference-sized interface lands on a screen (the engine's ScreenView): scaled uniformly
// and centred between bars left and right on a window wider than the reference's aspect, the whole
// window on a longer one (the canvas grows along its long side there). The renderer clips each
// canvas, and the world, to this box so nothing laid out past its edges bleeds into the bars.
// Screen pixels, lower-left origin; the whole screen for a zero reference size.
engine::Rect Letterbox(engine::Vec2 screen, engine::Vec2 reference);

}  // namespace platform::sdl
