#pragma once

#include <string>

#include "DriveTarget.hpp"

namespace app {

// The driver's view of a runner: the headless one or the window's. Both offer the same stepping and
// input calls, so one adapter serves them.
template <class Runner>
class RunnerDriveTarget final : public DriveTarget {
 public:
  explicit RunnerDriveTarget(Runner& runner) : runner_(runner) {}

  engine::Engine& GetEngine() override { return runner_.GetEngine(); }
  engine::Vec2 ScreenSize() const override { return runner_.Device().ScreenSize(); }
  bool QuitRequested() const override { return runner_.Device().QuitRequested(); }
  void Step() override { runner_.Step(); }
  void Advance(double seconds) override { runner_.Advance(seconds); }
  void TapScreen(engine::Vec2 point) override { runner_.TapScreen(point); }
  void BackKey() override { runner_.BackKey(); }
  void Type(const std::string& text) override { runner_.Type(text); }
  void Backspace(int count) override { runner_.Backspace(count); }

 private:
  Runner& runner_;
};

}  // namespace app
