#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <memory>
#include <string>

#include "server/match/AsioTimers.hpp"

namespace {

using namespace std::chrono_literals;

// Each run has a deadline far beyond the delays: the loop returns as soon as no timer is left.
TEST(AsioTimers, RunsDueCallsInOrderAndNotCancelledOnes) {
  boost::asio::io_context io;
  server::AsioTimers timers(io);
  std::string log;
  timers.After(20ms, [&] { log += "b"; });
  timers.After(1ms, [&] { log += "a"; });
  const auto cancelled = timers.After(5ms, [&] { log += "x"; });
  timers.Cancel(cancelled);
  io.run_for(10s);
  EXPECT_EQ(log, "ab");
}

TEST(AsioTimers, NothingRunsOnceTheTimersAreGone) {
  boost::asio::io_context io;
  auto timers = std::make_unique<server::AsioTimers>(io);
  bool second = false;
  // Both expire together, so the second's completion may already be queued when the first call
  // destroys the timers; it must then do nothing.
  timers->After(0ms, [&] { timers.reset(); });
  timers->After(0ms, [&] { second = true; });
  io.run_for(10s);
  EXPECT_EQ(timers, nullptr);
  EXPECT_FALSE(second);
}

}  // namespace
