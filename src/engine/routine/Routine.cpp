#include "engine/routine/Routine.hpp"

#include <exception>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/routine/Scheduler.hpp"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  // The routine ends and the frame goes on, but whatever it was doing is left undone: that is a
  // fault in the game, so it is logged as an error naming the routine.
  const std::string who = core && !core->Label().empty() ? core->Label() : std::string("routine");
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(who + " ended by exception: " + e.what());
  } catch (...) {
    Log::Error(who + " ended by an unknown exception");
  }
}

void Routine::promise_type::Record(WaitKind waitKind, Clock::Micros delay, std::function<bool()> condition) {
  const Scheduler& scheduler = core->GetScheduler();
  kind = waitKind;
  due = scheduler.GetClock().Now() + delay;
  frame = scheduler.GetClock().FrameCount();
  pass = scheduler.Pass();
  until = std::move(condition);
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Wait wait) {
  Record(WaitKind::Time, Clock::FromSeconds(wait.seconds), {});
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  Record(WaitKind::NextFrame, 0, {});
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(EndOfFrame) {
  Record(WaitKind::EndOfFrame, 0, {});
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(Until wait) {
  Record(WaitKind::Until, 0, std::move(wait.condition));
  return {};
}

}  // namespace engine
