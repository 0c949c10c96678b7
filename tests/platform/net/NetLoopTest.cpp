#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/headless/HeadlessRunner.hpp"
#include "platform/net/NetLoop.hpp"

namespace {

using platform::NetLoop;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A completion that becomes ready `after` real time from now.
void Arrives(NetLoop& loop, std::chrono::milliseconds after, bool& arrived,
             std::optional<boost::asio::steady_timer>& timer) {
  timer.emplace(loop.Context(), after);
  timer->async_wait([&arrived](const boost::system::error_code& ec) { arrived = !ec; });
}

TEST(NetLoopTest, ALoopIsCurrentWhileItLivesAndTheOneBeforeComesBack) {
  NetLoop outer;
  EXPECT_EQ(&NetLoop::Current(), &outer);
  {
    NetLoop inner;
    EXPECT_EQ(&NetLoop::Current(), &inner);
    EXPECT_EQ(&NetLoop::Io(), &inner.Context());
  }
  EXPECT_EQ(&NetLoop::Current(), &outer);
}

TEST(NetLoopTest, BusyTokensCountMoveAndMayOutliveTheirLoop) {
  std::optional<NetLoop::Busy> survivor;
  {
    NetLoop loop;
    NetLoop::Busy a;
    {
      NetLoop::Busy b;
      EXPECT_EQ(NetLoop::BusyCount(), 2);
    }
    EXPECT_EQ(NetLoop::BusyCount(), 1);
    NetLoop::Busy moved(std::move(a));
    EXPECT_FALSE(a.Held());
    EXPECT_EQ(NetLoop::BusyCount(), 1) << "a move hands the count over";
    moved.Release();
    moved.Release();
    EXPECT_EQ(NetLoop::BusyCount(), 0) << "a second release does nothing";
    survivor.emplace();
    EXPECT_EQ(loop.BusyNow(), 1);
  }
  survivor.reset();  // the loop is gone: harmless
}

// The pacing rule at the level of one frame: with nothing in flight the frame's network phase only
// runs what is ready; with a token alive it keeps running completions until the frame's real end.
TEST(NetLoopTest, AFrameWaitsForCompletionsOnlyWhileSomethingIsInFlight) {
  NetLoop loop;
  std::optional<boost::asio::steady_timer> timer;
  bool arrived = false;

  Arrives(loop, 30ms, arrived, timer);
  loop.PollFrame(Clock::now(), 400ms);
  EXPECT_FALSE(arrived) << "no token: the frame does not wait";

  {
    NetLoop::Busy inFlight;
    loop.PollFrame(Clock::now(), 400ms);
  }
  EXPECT_TRUE(arrived) << "a token: the completion arriving within the frame ran in it";
}

TEST(NetLoopTest, AFrameStopsWaitingOnceTheLastTokenIsGone) {
  NetLoop loop;
  std::optional<NetLoop::Busy> request;
  request.emplace();
  // The answer ends the operation in flight; a later completion belongs to a later frame.
  boost::asio::steady_timer answer(loop.Context(), 20ms);
  answer.async_wait([&request](const boost::system::error_code&) { request.reset(); });
  bool late = false;
  std::optional<boost::asio::steady_timer> lateTimer;
  Arrives(loop, 1500ms, late, lateTimer);

  loop.PollFrame(Clock::now(), 3000ms);
  EXPECT_FALSE(request.has_value());
  EXPECT_FALSE(late) << "the frame ended when nothing was in flight any more";
  lateTimer->cancel();
  loop.Poll();
}

TEST(NetLoopTest, AFrameWhoseTimeIsAlreadyOverDoesNotWait) {
  NetLoop loop;
  NetLoop::Busy inFlight;
  bool arrived = false;
  std::optional<boost::asio::steady_timer> timer;
  Arrives(loop, 200ms, arrived, timer);
  loop.PollFrame(Clock::now() - 1s, 16ms);
  EXPECT_FALSE(arrived);
  timer->cancel();
  loop.Poll();
}

// The headless runner polls its loop in every frame's network phase and paces the frame.
TEST(NetLoopTest, TheHeadlessRunnerRunsCompletionsInItsFramesAndPacesThemWhileBusy) {
  platform::HeadlessRunner::Options options;
  options.frameSeconds = 0.25;
  platform::HeadlessRunner runner(options);
  EXPECT_EQ(&NetLoop::Current(), &runner.Net());

  bool posted = false;
  boost::asio::post(NetLoop::Io(), [&posted] { posted = true; });
  runner.Step();
  EXPECT_TRUE(posted) << "ready work runs in the next frame";

  bool arrived = false;
  std::optional<boost::asio::steady_timer> timer;
  Arrives(runner.Net(), 40ms, arrived, timer);
  runner.Step();
  EXPECT_FALSE(arrived) << "nothing in flight: the frame is instant";
  NetLoop::Busy inFlight;
  runner.Step();
  EXPECT_TRUE(arrived) << "in flight: the frame lasted long enough for the completion";
}

}  // namespace
