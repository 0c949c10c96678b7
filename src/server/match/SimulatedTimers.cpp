/*
 * Keeps each pending call in two maps that must change together: pending_ holds it in run order,
 * and dueOf_ finds its key from the handle's id. Time moves only in Advance.
 */
#include "server/match/SimulatedTimers.hpp"

#include <algorithm>

namespace server {

TimerHandle SimulatedTimers::After(Duration delay, std::function<void()> fn) {
  const std::uint64_t id = nextId_++;
  // A negative delay counts as zero, so no call is due in the past.
  const Clock::time_point due = now_ + std::max(delay, Duration::zero());
  pending_.emplace(Key{due, id}, std::move(fn));
  dueOf_.emplace(id, due);
  return TimerHandle{id};
}

void SimulatedTimers::Cancel(TimerHandle handle) {
  const auto found = dueOf_.find(handle.id);
  if (found == dueOf_.end()) return;
  pending_.erase(Key{found->second, handle.id});
  dueOf_.erase(found);
}

void SimulatedTimers::Advance(Duration step) {
  const Clock::time_point end = now_ + std::max(step, Duration::zero());
  while (!pending_.empty() && pending_.begin()->first.first <= end) {
    auto first = pending_.begin();
    now_ = std::max(now_, first->first.first);
    // The call is taken out of both maps before it runs, because it may itself schedule or cancel
    // calls.
    std::function<void()> fn = std::move(first->second);
    dueOf_.erase(first->first.second);
    pending_.erase(first);
    fn();
  }
  now_ = end;
}

Timers::Duration SimulatedTimers::UntilNext() const {
  if (pending_.empty()) return Duration::zero();
  return std::chrono::duration_cast<Duration>(pending_.begin()->first.first - now_);
}

}  // namespace server
