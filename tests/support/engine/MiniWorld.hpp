#pragma once

#include "engine/routine/Clock.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/scene/Scene.hpp"

namespace enginetest {

// A scene with its clock and scheduler, stepped in the engine's frame order, for tests of the
// scene and routine machinery that need no device, resources or store.
struct MiniWorld {
  engine::Clock clock;
  engine::Scheduler scheduler{clock};
  engine::Scene scene{scheduler};

  void Step(double seconds) {
    clock.BeginFrame(engine::Clock::FromSeconds(seconds));
    scene.RunUpdate();
    scheduler.RunRoutinePhase();
    scene.RunLateUpdate();
    scheduler.RunEndOfFramePhase();
    scene.FlushDestroyed();
  }
  // Steps frames of `frame` seconds until `seconds` have passed.
  void Run(double seconds, double frame) {
    const auto end = clock.Now() + engine::Clock::FromSeconds(seconds);
    while (clock.Now() < end) Step(frame);
  }
};

}  // namespace enginetest
