/*
 * Pins down the simulated clock and the slot that holds one call on it. Advance runs the calls
 * that fall due, in order, and each sees its own due time as the current time. A TimerSlot owns
 * its call: arming it again replaces the call, and destroying it cancels the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/match/SimulatedTimers.hpp"

namespace {

using namespace std::chrono_literals;
using server::SimulatedTimers;
using server::TimerSlot;

TEST(SimulatedTimers, CallsRunAtTheirExactTimeInDueThenSchedulingOrder) {
  SimulatedTimers timers;
  std::string log;
  // Scheduled first but due last, so the order must come from the due time. The two calls at 100
  // ms tie and run in the order they were scheduled.
  timers.After(300ms, [&] { log += "c"; });
  timers.After(100ms, [&] { log += "a"; });
  timers.After(100ms, [&] { log += "b"; });
  timers.Advance(99ms);
  EXPECT_EQ(log, "");
  timers.Advance(1ms);
  EXPECT_EQ(log, "ab");
  timers.Advance(199ms);
  EXPECT_EQ(log, "ab");
  timers.Advance(1ms);
  EXPECT_EQ(log, "abc");
  EXPECT_EQ(timers.Pending(), 0u);
}

TEST(SimulatedTimers, ACallScheduledWhileAdvancingRunsInTheSameAdvanceWhenDue) {
  SimulatedTimers timers;
  std::vector<long> at;
  const auto start = timers.Now();
  auto stamp = [&] { at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(timers.Now() - start).count()); };
  timers.After(100ms, [&] {
    stamp();
    timers.After(50ms, stamp);
    timers.After(500ms, stamp);
  });
  timers.Advance(200ms);
  EXPECT_EQ(at, (std::vector<long>{100, 150}));
  // The call made at 100 ms with a delay of 500 ms is due at 600. The clock stands at 200, which
  // leaves 400.
  EXPECT_EQ(timers.UntilNext(), 400ms);
}

TEST(SimulatedTimers, CancelStopsOnlyThatCallAndIsHarmlessTwice) {
  SimulatedTimers timers;
  int runs = 0;
  const auto first = timers.After(10ms, [&] { runs += 1; });
  timers.After(10ms, [&] { runs += 10; });
  timers.Cancel(first);
  timers.Cancel(first);
  // An empty handle cancels nothing, so the second call still runs and adds its 10.
  timers.Cancel({});
  timers.Advance(10ms);
  EXPECT_EQ(runs, 10);
}

TEST(TimerSlot, ReArmingReplacesAndDestroyingCancels) {
  SimulatedTimers timers;
  std::string log;
  {
    TimerSlot slot(timers);
    slot.Arm(10ms, [&] { log += "old"; });
    slot.Arm(20ms, [&] { log += "new"; });
    EXPECT_TRUE(slot.Armed());
    // This passes the old call's time at 10 ms too, so a call that was not replaced would show in
    // the log.
    timers.Advance(20ms);
    EXPECT_EQ(log, "new");
    EXPECT_FALSE(slot.Armed());
    slot.Arm(10ms, [&] { log += "gone"; });
  }
  timers.Advance(1s);
  EXPECT_EQ(log, "new");
  EXPECT_EQ(timers.Pending(), 0u);
}

}  // namespace
