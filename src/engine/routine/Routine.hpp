#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/routine/Clock.hpp"
#include "engine/routine/Pending.hpp"

namespace engine {

class RoutineCore;

// What a timed routine can wait for. A routine is resumed only by the scheduler, in the frame
// phase its wait belongs to, and never in the same pass in which it suspended.
struct Wait {
  double seconds;  // game time
};
struct NextFrame {};
struct EndOfFrame {};
struct Until {
  std::function<bool()> condition;  // checked once per frame in the routine phase
};

enum class WaitKind { None, Time, NextFrame, EndOfFrame, Until };

// The return type of a timed routine: `Routine Blink() { co_await Wait{0.5}; ... }`.
// A Routine does nothing until a behaviour starts it; the behaviour then owns it, and the routine
// dies with the behaviour or when stopped.
class Routine {
 public:
  struct promise_type {
    RoutineCore* core = nullptr;
    WaitKind kind = WaitKind::None;
    Clock::Micros due = 0;
    std::int64_t frame = 0;
    std::uint64_t pass = 0;
    std::function<bool()> until;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Suspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    template <class T>
    struct PendingAwaiter {
      Pending<T> pending;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      T await_resume() const { return pending.Take(); }
    };

    Suspend await_transform(Wait wait);
    Suspend await_transform(NextFrame);
    Suspend await_transform(EndOfFrame);
    Suspend await_transform(Until wait);
    template <class T>
    PendingAwaiter<T> await_transform(Pending<T> pending) {
      auto ready = [pending] { return pending.Ready(); };
      Record(WaitKind::Until, 0, std::move(ready));
      return {std::move(pending)};
    }

   private:
    void Record(WaitKind kind, Clock::Micros delay, std::function<bool()> until);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

}  // namespace engine
