/*
 * Drives suspended coroutines and timers against the game clock. Start takes over a coroutine
 * handle and lists it weakly without running it, so a caller must keep the returned pointer or the
 * coroutine is destroyed with its last reference. Each phase runs one numbered pass that compares
 * the wait stored in the promise with the clock, frame and pass number. The routine phase fires
 * due timers first, so a condition checked by a routine sees their effects in the same frame.
 */
#include "engine/routine/Scheduler.hpp"

#include <algorithm>

namespace engine {

RoutineCore::RoutineCore(Scheduler& scheduler, Routine::Handle handle, std::uint64_t id)
    : scheduler_(&scheduler), handle_(handle), id_(id) {
  // The promise needs this pointer before the first resume, because recording a wait reaches the
  // clock through it.
  handle_.promise().core = this;
}

RoutineCore::~RoutineCore() {
  if (handle_) handle_.destroy();
}

void RoutineCore::Resume() {
  if (Done() || running_) return;
  // A coroutine that is executing must not be resumed or destroyed, so this flag turns away nested
  // calls and makes Stop wait until control is back here.
  running_ = true;
  handle_.promise().kind = WaitKind::None;
  handle_.resume();
  running_ = false;
  if (stopRequested_) Stop();
}

void RoutineCore::Stop() {
  if (running_) {
    stopRequested_ = true;
    return;
  }
  if (handle_) {
    handle_.destroy();
    handle_ = {};
  }
}

std::shared_ptr<RoutineCore> Scheduler::Start(Routine routine) {
  auto handle = routine.Release();
  if (!handle) return nullptr;
  auto core = std::make_shared<RoutineCore>(*this, handle, nextId_++);
  routines_.push_back(core);
  return core;
}

std::size_t Scheduler::LiveRoutineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& w) {
    auto core = w.lock();
    return core && !core->Done();
  }));
}

Clock::Micros Scheduler::NextDue() const {
  Clock::Micros next = kNothingDue;
  for (const auto& weak : routines_) {
    const auto core = weak.lock();
    if (!core || core->Done()) continue;
    const auto& promise = core->Promise();
    switch (promise.kind) {
      // A due time already past is returned as it is, so the answer can be earlier than now.
      case WaitKind::Time: next = std::min(next, promise.due); break;
      case WaitKind::NextFrame:
      case WaitKind::EndOfFrame:
        return clock_->Now();
      case WaitKind::Until:
      case WaitKind::None: break;
    }
  }
  for (const auto& weak : invokes_) {
    const auto entry = weak.lock();
    if (entry && !entry->cancelled) next = std::min(next, entry->due);
  }
  return next;
}

void Scheduler::RunRoutinePhase() {
  FireInvokes();
  RunPass(false);
}

void Scheduler::RunEndOfFramePhase() { RunPass(true); }

void Scheduler::RunPass(bool endOfFrame) {
  const std::uint64_t pass = ++pass_;
  const Clock::Micros now = clock_->Now();
  const std::int64_t frame = clock_->FrameCount();
  // Routines started during this pass are appended behind `count` and wait for the next pass.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto core = routines_[i].lock();
    if (!core || core->Done() || core->Running()) continue;
    const auto& promise = core->Promise();
    // Suspending stores the current pass number. A routine resumed in routine pass 8 that awaits
    // EndOfFrame stores 8, so it can go on in pass 9, at the end of the same frame.
    if (promise.pass >= pass) continue;
    bool ready = false;
    switch (promise.kind) {
      case WaitKind::Time: ready = !endOfFrame && now >= promise.due; break;
      // A wait begun in frame 5 is not met by the routine phase of frame 5, but by that of frame
      // 6.
      case WaitKind::NextFrame: ready = !endOfFrame && frame > promise.frame; break;
      case WaitKind::EndOfFrame: ready = endOfFrame; break;
      case WaitKind::Until: ready = !endOfFrame && (!promise.until || promise.until()); break;
      case WaitKind::None: break;
    }
    if (ready) core->Resume();
  }
  // Dropping entries waits until the loop is over, since erasing earlier would shift the indices
  // it walks.
  std::erase_if(routines_, [](auto& w) {
    auto core = w.lock();
    return !core || core->Done();
  });
}

void Scheduler::FireInvokes() {
  const Clock::Micros now = clock_->Now();
  const std::size_t count = invokes_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto entry = invokes_[i].lock();
    // A repeating timer that fell behind (a long frame) catches up, one call per period.
    while (entry && !entry->cancelled && now >= entry->due) {
      // The entry moves on before its action runs. With a due time of 1.0 s, a period of 0.2 s and
      // a clock at 1.5 s, it fires for 1.0, 1.2 and 1.4 and is left due at 1.6.
      if (entry->period > 0) {
        entry->due += entry->period;
      } else {
        entry->cancelled = true;
      }
      auto action = entry->action;  // the call may cancel and drop the entry
      action();
    }
  }
  std::erase_if(invokes_, [](auto& w) {
    auto entry = w.lock();
    return !entry || entry->cancelled;
  });
}

}  // namespace engine
