#pragma once

#include <functional>
#include <string>

namespace engine {

// Process-wide state (static accessors, record holders) registers a reset here once, typically
// from a static initialiser next to the state. ResetAll puts every such holder back to its state
// at process start, so each test begins from a fresh process.
class ProcessState {
 public:
  using Reset = std::function<void()>;

  // Returns true so it can initialise a static: `static const bool kReg = ProcessState::Register(...)`.
  static bool Register(std::string name, Reset reset);
  static void ResetAll();
};

}  // namespace engine
