#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace server {

// Names one scheduled call so it can be cancelled. A default handle names nothing.
struct TimerHandle {
  std::uint64_t id = 0;

  explicit operator bool() const { return id != 0; }
  friend bool operator==(TimerHandle, TimerHandle) = default;
};

// The match logic's only clock: run a function once after a delay, on the game thread. The
// program uses AsioTimers (a steady_timer per call); tests use SimulatedTimers and advance time by
// exact steps, so "after 10 s" is checked exactly and instantly.
//
// A function never runs from inside After or Cancel, only later from the clock's own loop.
// Cancelling a call that already ran or was cancelled is harmless.
class Timers {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = std::chrono::milliseconds;

  virtual ~Timers() = default;

  virtual TimerHandle After(Duration delay, std::function<void()> fn) = 0;
  virtual void Cancel(TimerHandle handle) = 0;
  // The clock's present time (simulated time in tests).
  virtual Clock::time_point Now() const = 0;
};

// One pending call owned by the behaviour that scheduled it: re-arming replaces the pending call
// and destruction cancels it, so a timed step never outlives its match, queue entry or robot.
class TimerSlot {
 public:
  explicit TimerSlot(Timers& timers) : timers_(&timers) {}
  ~TimerSlot() { Cancel(); }
  TimerSlot(const TimerSlot&) = delete;
  TimerSlot& operator=(const TimerSlot&) = delete;

  void Arm(Timers::Duration delay, std::function<void()> fn) {
    Cancel();
    handle_ = timers_->After(delay, [this, fn = std::move(fn)] {
      handle_ = {};
      fn();
    });
  }
  void Cancel() {
    if (handle_) timers_->Cancel(handle_);
    handle_ = {};
  }
  bool Armed() const { return static_cast<bool>(handle_); }

 private:
  Timers* timers_;
  TimerHandle handle_;
};

}  // namespace server
