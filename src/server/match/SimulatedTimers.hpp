#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "server/match/Timers.hpp"

namespace server {

// Timers on a simulated clock for tests: nothing runs until the test advances time. Calls run in
// order of their due time, calls due at the same time in the order they were scheduled; a call
// scheduled while advancing runs in the same advance if it falls due within it.
class SimulatedTimers final : public Timers {
 public:
  TimerHandle After(Duration delay, std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  Clock::time_point Now() const override { return now_; }

  // Moves the clock forward by exactly `step`, running every call that falls due on the way.
  void Advance(Duration step);
  // Runs the calls already due (delay zero) without moving the clock.
  void RunDue() { Advance(Duration::zero()); }
  std::size_t Pending() const { return pending_.size(); }
  // Time from now until the next pending call; zero when nothing is pending.
  Duration UntilNext() const;

 private:
  using Key = std::pair<Clock::time_point, std::uint64_t>;
  // The map's order is the run order.
  std::map<Key, std::function<void()>> pending_;
  std::unordered_map<std::uint64_t, Clock::time_point> dueOf_;
  Clock::time_point now_{};
  std::uint64_t nextId_ = 1;
};

}  // namespace server
