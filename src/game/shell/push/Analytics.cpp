/*
 * Keeps one process-wide flag in an atomic, so reading and setting it need no lock; it starts
 * false and a process-state reset returns it to false.
 */
#include "game/shell/push/Analytics.hpp"

#include <atomic>

#include "engine/core/ProcessState.hpp"

namespace game::push {
namespace {

std::atomic<bool>& Enabled() {
  static std::atomic<bool> enabled{false};
  return enabled;
}

const bool kRegistered = engine::ProcessState::Register("push::Analytics", [] { Enabled() = false; });

}  // namespace

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) { Enabled() = enabled; }
bool Analytics::IsCollectionEnabled() { return Enabled(); }

}  // namespace game::push
