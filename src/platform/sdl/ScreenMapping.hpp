#pragma once

#include "engine/core/Math.hpp"

namespace platform::sdl {

// A rectangle in SDL's terms: whole pixels, origin at the top left, y growing downwards.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Converts between the window as SDL reports it and the engine's screen. SDL gives mouse positions
// in window points with the origin at the top left and fingers as fractions of the window; the
// engine wants drawable pixels (more than points on a high-density display) with the origin at the
// lower left. It knows nothing of canvases: that mapping is the engine's own.
class ScreenMapping {
 public:
  ScreenMapping() = default;
  // windowSize in points, drawableSize in pixels; a zero window size is read as equal to the drawable.
  ScreenMapping(engine::Vec2 windowSize, engine::Vec2 drawableSize);

  engine::Vec2 DrawableSize() const { return drawable_; }
  // Pixels per point along each axis (2 on a typical high-density screen).
  engine::Vec2 PixelDensity() const;

  engine::Vec2 FromWindowPoint(float x, float y) const;
  // A finger's position as SDL's fractions of the window (0..1, top left origin).
  engine::Vec2 FromFinger(float nx, float ny) const;
  // A rectangle of the engine's screen (lower-left origin) as a drawing rectangle, rounded outwards
  // so that neighbouring rectangles leave no gap.
  PixelRect ToPixelRect(engine::Rect screenRect) const;
  // A point of the engine's screen in drawing coordinates (top-left origin), unrounded.
  engine::Vec2 ToDrawing(engine::Vec2 screenPoint) const { return {screenPoint.x, drawable_.y - screenPoint.y}; }

 private:
  engine::Vec2 window_;
  engine::Vec2 drawable_;
};

}  // namespace platform::sdl
