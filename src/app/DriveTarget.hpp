#pragma once

#include <string>

#include "engine/core/Math.hpp"

namespace engine {
class Engine;
}

namespace app {

// What the driver drives: a running game stepped in fixed frames of simulated time, with input
// queued for the next frames. The headless runner and the windowed one both answer it, so the
// same script plays a match with or without a window.
class DriveTarget {
 public:
  virtual ~DriveTarget() = default;

  virtual engine::Engine& GetEngine() = 0;
  virtual engine::Vec2 ScreenSize() const = 0;
  virtual bool QuitRequested() const = 0;

  virtual void Step() = 0;
  virtual void Advance(double seconds) = 0;

  virtual void TapScreen(engine::Vec2 screenPoint) = 0;
  virtual void BackKey() = 0;
  virtual void Type(const std::string& text) = 0;
  virtual void Backspace(int count) = 0;
};

}  // namespace app
