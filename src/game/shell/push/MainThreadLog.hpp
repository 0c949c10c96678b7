#pragma once

#include <string>

#include "engine/core/Log.hpp"

namespace game::push {

// Carries log lines from other threads to the engine's log, which only the main thread may write.
// Post may be called from any thread; Drain runs on the main thread once per frame (the shell's
// Update) and writes what was posted, in order. It is not a general queue: only the push-messaging
// completion, the one piece of the game that runs off the main thread, uses it.
class MainThreadLog {
 public:
  static void Post(engine::LogLevel level, std::string line);
  static void Drain();
  static bool Empty();
};

}  // namespace game::push
