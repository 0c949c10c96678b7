/*
 * Keeps reset callbacks by name and runs them in name order; registering a name again replaces its
 * callback.
 */
#include "engine/core/ProcessState.hpp"

#include <map>

#include "engine/core/Log.hpp"

namespace engine {
namespace {
std::map<std::string, ProcessState::Reset>& Registry() {
  static std::map<std::string, ProcessState::Reset> registry;
  return registry;
}
}  // namespace

bool ProcessState::Register(std::string name, Reset reset) {
  Registry()[std::move(name)] = std::move(reset);
  return true;
}

void ProcessState::ResetAll() {
  for (auto& [name, reset] : Registry()) reset();
  // Last, so lines logged by resets still reach the current sink.
  Log::Reset();
}

}  // namespace engine
