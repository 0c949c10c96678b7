/*
 * Steps a small world through simulated time and checks when coroutines and timed invokes run,
 * when they stop, and what the scheduler reports as due next. Routines start on a behaviour, run
 * at once to their first wait, and go on only as Step or Run advances the clock. The tests record
 * resume times, log lines or counters and compare them after a known number of frames. No real
 * time passes, so results depend only on the frame lengths chosen.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "support/engine/LogCapture.hpp"
#include "support/engine/MiniWorld.hpp"

namespace {

using engine::Clock;
using engine::Routine;

// An empty behaviour to start routines and invokes on. Its type name shows up in the error log, in
// brackets after the object's name.
struct Host final : engine::BehaviourOf<Host> {
  static constexpr std::string_view kTypeName = "Host";
};

class RoutineTest : public ::testing::Test {
 protected:
  // The scene owns the object, so the pointer is good only until the object is destroyed.
  Host* MakeHost(const char* name = "Host") { return world.scene.CreateObject(name)->AddComponent<Host>(); }
  double Now() const { return world.clock.NowSeconds(); }

  enginetest::MiniWorld world;
};

// The coroutine keeps references to resumedAt and clock, so both must outlive it. The waits are
// taken by value because the caller's temporary list is gone once the routine has first suspended.
Routine WaitsInSequence(std::vector<double>& resumedAt, const Clock& clock, std::vector<double> waits) {
  for (double w : waits) {
    co_await engine::Wait{w};
    resumedAt.push_back(clock.NowSeconds());
  }
}

TEST_F(RoutineTest, WaitsResumeInTheFrameTheirTimeIsReached) {
  // Waits of 0.5, 3 and 1.5 s in a row. A wait that ends between frames resumes in the first frame
  // past its time, and the next wait counts from there.
  struct Case {
    double frame;
    std::vector<double> expected;
  };
  // With frames of 0.7 s, the 0.5 s wait ends at 0.7. The 3 s wait then runs to 3.7 and resumes at
  // 4.2, and the 1.5 s wait runs to 5.7 and resumes at 6.3. The two shorter frame lengths land on
  // each time exactly, so nothing is lost.
  const Case cases[] = {
      {0.1, {0.5, 3.5, 5.0}},
      {0.25, {0.5, 3.5, 5.0}},
      {0.7, {0.7, 4.2, 6.3}},
  };
  for (const auto& c : cases) {
    enginetest::MiniWorld w;
    auto* host = w.scene.CreateObject("Host")->AddComponent<Host>();
    std::vector<double> resumedAt;
    host->StartCoroutine(WaitsInSequence(resumedAt, w.clock, {0.5, 3.0, 1.5}));
    w.Run(7.0, c.frame);
    ASSERT_EQ(resumedAt.size(), 3u) << "frame " << c.frame;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(resumedAt[i], c.expected[i], 1e-9) << "frame " << c.frame << " wait " << i;
  }
}

// The seed makes each pause repeatable, and the time waited is measured on the world's clock
// rather than taken from the drawn value.
Routine RandomPause(std::vector<double>& waited, const Clock& clock, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pause(1.0, 1.5);
  const double start = clock.NowSeconds();
  co_await engine::Wait{pause(rng)};
  waited.push_back(clock.NowSeconds() - start);
}

TEST_F(RoutineTest, RandomPausesOfOneToOneAndAHalfSecondsLandInRange) {
  auto* host = MakeHost();
  std::vector<double> waited;
  const double frame = 1.0 / 60.0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    host->StartCoroutine(RandomPause(waited, world.clock, seed));
    // 1.6 s is longer than the longest pause plus one frame, about 1.517 s, so each routine ends
    // before the next one starts.
    world.Run(1.6, frame);
  }
  ASSERT_EQ(waited.size(), 20u);
  for (double w : waited) {
    EXPECT_GE(w, 1.0);
    // A wait can overshoot by up to one frame, since it resumes only on a frame; the tiny extra
    // allows for rounding.
    EXPECT_LE(w, 1.5 + frame + 1e-9);
  }
}

TEST_F(RoutineTest, FramePhasesAndConditions) {
  auto* host = MakeHost();
  std::vector<std::string> log;
  bool flag = false;
  engine::Pending<int> result;
  // Everything is passed as a parameter because the lambda object dies at the end of this
  // statement while the coroutine lives on; captures would dangle after the first wait. The copy
  // of the Pending shares its state with result, so completing result below wakes the routine.
  host->StartCoroutine([](std::vector<std::string>& out, bool& f, engine::Pending<int> r) -> Routine {
    out.push_back("started");
    co_await engine::NextFrame{};
    out.push_back("next frame");
    co_await engine::EndOfFrame{};
    out.push_back("end of frame");
    co_await engine::Until{[&f] { return f; }};
    out.push_back("condition");
    const int value = co_await r;
    out.push_back("pending " + std::to_string(value));
  }(log, flag, result));
  EXPECT_EQ(log, std::vector<std::string>{"started"}) << "a routine runs at once up to its first wait";
  world.Step(0.1);
  EXPECT_EQ(log.size(), 3u) << "next frame, then the end of that same frame";
  world.Step(0.1);
  world.Step(0.1);
  // Two frames pass with the flag still false, so the routine stays at its condition.
  EXPECT_EQ(log.size(), 3u);
  flag = true;
  world.Step(0.1);
  ASSERT_EQ(log.size(), 4u);
  world.Step(0.1);
  EXPECT_EQ(log.size(), 4u);
  result.Complete(42);
  EXPECT_EQ(log.size(), 4u) << "completion never resumes from inside the producer";
  world.Step(0.1);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log.back(), "pending 42");
}

// Never returns by itself, so it ends only when it is stopped or its behaviour goes away. The
// counter must outlive it.
Routine Count(int& ticks) {
  for (;;) {
    co_await engine::Wait{0.1};
    ++ticks;
  }
}

TEST_F(RoutineTest, RoutinesDieWithTheirBehaviourNotWithItsVisibility) {
  auto* host = MakeHost();
  int ticks = 0;
  host->StartCoroutine(Count(ticks));
  world.Run(0.3, 0.1);
  EXPECT_EQ(ticks, 3);
  host->Owner().SetActive(false);
  world.Run(0.3, 0.1);
  EXPECT_EQ(ticks, 6) << "hiding the object leaves its routines running";
  world.scene.Destroy(&host->Owner());
  world.Step(0.1);  // destroyed at the end of this frame, after its routine ran once more
  // Read after the frame of the destruction, because the routine still ran during that frame.
  const int atDestroy = ticks;
  world.Run(1.0, 0.1);
  EXPECT_EQ(ticks, atDestroy);
  // Shows that the routine is gone from the scheduler rather than just left waiting.
  EXPECT_EQ(world.scheduler.LiveRoutineCount(), 0u);
}

TEST_F(RoutineTest, StopCoroutineStopAllAndStopFromInside) {
  auto* host = MakeHost();
  int a = 0, b = 0;
  auto ra = host->StartCoroutine(Count(a));
  host->StartCoroutine(Count(b));
  world.Run(0.2, 0.1);
  host->StopCoroutine(ra);
  EXPECT_FALSE(ra.Running());
  world.Run(0.2, 0.1);
  // a stops at the two ticks of the first 0.2 s, while b goes on to four; stopping one routine
  // leaves its sibling alone.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  host->StopAllCoroutines();
  world.Run(0.2, 0.1);
  EXPECT_EQ(b, 4);

  int c = 0;
  host->StartCoroutine([](Host* self, int& n) -> Routine {
    for (;;) {
      co_await engine::Wait{0.1};
      if (++n == 2) self->StopAllCoroutines();  // stops itself: ends at its next wait
    }
  }(host, c));
  // One second leaves room for ten ticks, so a count of 2 proves that the routine wasn't resumed
  // after stopping itself.
  world.Run(1.0, 0.1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLoggedAsAnErrorNamingIt) {
  enginetest::LogCapture log;
  auto* host = MakeHost("Pulser");
  int ticks = 0;
  host->StartCoroutine([]() -> Routine {
    co_await engine::Wait{0.1};
    throw std::runtime_error("bad value");
  }());
  host->StartCoroutine(Count(ticks));
  world.Run(0.5, 0.1);
  // The other routine on the same behaviour ticks through all five frames, untouched by the
  // exception in the first.
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(host->RunningCoroutineCount(), 1u);
  const auto errors = log.At(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("of Pulser (Host)"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("bad value"), std::string::npos) << errors[0];
}

TEST_F(RoutineTest, InvokeRepeatingEveryFifthOfASecondStoppedAfterOneSecond) {
  // With a frame of 1.0 s all five calls fall due in a single step and all are made, so an invoke
  // catches up on missed periods. A chain of waits doesn't: each wait counts from the frame that
  // resumed the last one.
  for (double frame : {0.1, 1.0 / 60.0, 1.0}) {
    enginetest::MiniWorld w;
    auto* host = w.scene.CreateObject("Host")->AddComponent<Host>();
    int calls = 0;
    host->InvokeRepeating("UpdateTimer", [&calls] { ++calls; }, 0.2, 0.2);
    EXPECT_TRUE(host->IsInvoking("UpdateTimer"));
    EXPECT_FALSE(host->IsInvoking("Other"));
    w.Run(1.0, frame);
    EXPECT_EQ(calls, 5) << "frame " << frame << ": calls at 0.2, 0.4, 0.6, 0.8 and 1.0 s";
    host->CancelInvoke("UpdateTimer");
    EXPECT_FALSE(host->IsInvoking("UpdateTimer"));
    w.Run(1.0, frame);
    EXPECT_EQ(calls, 5) << "frame " << frame;
  }
}

TEST_F(RoutineTest, InvokeOnceAndCancelFromInsideAndWithTheBehaviour) {
  auto* host = MakeHost();
  int once = 0, repeated = 0;
  host->Invoke("Once", [&] { ++once; }, 0.3);
  host->InvokeRepeating("Tick", [&] {
    // Cancels itself from within its own callback; the third call still completes and no fourth
    // follows.
    if (++repeated == 3) host->CancelInvoke("Tick");
  }, 0.0, 0.1);
  world.Run(1.0, 0.1);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 3);
  // Without a name this asks about any invoke: "Once" has fired and "Tick" was cancelled.
  EXPECT_FALSE(host->IsInvoking());

  int afterDestroy = 0;
  host->InvokeRepeating("Tick", [&] { ++afterDestroy; }, 0.1, 0.1);
  // Destroys at once rather than at the end of the frame, so host must not be used from here on.
  world.scene.DestroyImmediate(&host->Owner());
  world.Run(1.0, 0.1);
  EXPECT_EQ(afterDestroy, 0);
}

}  // namespace

namespace {

Routine WaitsFor(engine::Wait wait) { co_await wait; }
Routine WaitsAFrame() {
  for (;;) co_await engine::NextFrame{};
}
Routine WaitsForTheEndOfFrames() {
  for (;;) co_await engine::EndOfFrame{};
}
Routine WaitsUntil(const bool& flag) {
  co_await engine::Until{[&flag] { return flag; }};
}

TEST_F(RoutineTest, NextDueIsTheEarliestTimedWaitOrInvokeAndNowForPerFrameWork) {
  const Clock::Micros never = engine::Scheduler::kNothingDue;
  // Starting at 1 s rather than 0 shows that NextDue is a point on the clock and not a time left
  // to wait.
  world.Step(1.0);  // the clock stands at 1 s
  EXPECT_EQ(world.scheduler.NextDue(), never) << "nothing waits";

  Host* host = MakeHost();
  bool flag = false;
  host->StartCoroutine(WaitsUntil(flag));
  EXPECT_EQ(world.scheduler.NextDue(), never) << "a condition has no time of its own";

  host->StartCoroutine(WaitsFor({2.5}));
  host->Invoke("Later", [] {}, 4.0);
  // The wait is due at 1 + 2.5 = 3.5 s and the invoke at 1 + 4 = 5 s; the earlier one is reported.
  EXPECT_EQ(world.scheduler.NextDue(), Clock::FromSeconds(3.5));
  host->Invoke("Sooner", [] {}, 0.75);
  EXPECT_EQ(world.scheduler.NextDue(), Clock::FromSeconds(1.75));
  host->CancelInvoke("Sooner");
  EXPECT_EQ(world.scheduler.NextDue(), Clock::FromSeconds(3.5)) << "a cancelled invoke is not waited for";

  // A repeating invoke is due at its next period after firing; a finished wait no longer counts.
  host->InvokeRepeating("Tick", [] {}, 0.5, 0.5);
  world.Step(0.6);
  // The clock is at 1.6 s and "Tick" fired for 1.5 s. Its next period counts from that due time,
  // giving 2.0 s and not 2.1 s.
  EXPECT_EQ(world.scheduler.NextDue(), Clock::FromSeconds(2.0));
  host->CancelInvoke("Tick");
  world.Step(2.0);  // 3.6 s: the 2.5 s wait is over
  EXPECT_EQ(world.scheduler.NextDue(), Clock::FromSeconds(5.0)) << "only the 4 s invoke is left";

  // Both names decay to the same function pointer type, and calling start() makes a fresh routine
  // for each new world.
  for (auto start : {WaitsAFrame, WaitsForTheEndOfFrames}) {
    enginetest::MiniWorld w;
    auto* other = w.scene.CreateObject("Other")->AddComponent<Host>();
    other->StartCoroutine(start());
    w.Step(0.1);
    EXPECT_EQ(w.scheduler.NextDue(), w.clock.Now()) << "per-frame work is due at once";
    other->StopAllCoroutines();
    EXPECT_EQ(w.scheduler.NextDue(), never) << "and no more once stopped";
  }
}

}  // namespace
