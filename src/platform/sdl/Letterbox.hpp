#pragma once

#include "engine/core/Math.hpp"

namespace platform::sdl {

// Where a reference-sized interface lands on a screen when scaled uniformly to fit and centred:
// the bars fall left and right on a wide window, above and below on a tall one. The renderer clips
// each canvas to this box so nothing laid out past the reference edges bleeds into the bars.
// Screen pixels, lower-left origin; the whole screen for a zero reference size.
engine::Rect Letterbox(engine::Vec2 screen, engine::Vec2 reference);

}  // namespace platform::sdl
