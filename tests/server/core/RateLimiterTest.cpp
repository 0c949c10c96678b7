/*
 * Checks a limiter that starts with a full burst and refills at a steady rate per second, handing
 * Take made-up times so that nothing has to sleep.
 */
#include "server/core/RateLimiter.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, AllowsTheBurstThenTheSteadyRate) {
  const RateLimiter::Clock::time_point start{};
  RateLimiter limiter(40, 20, start);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(limiter.Take(start)) << i;
  EXPECT_FALSE(limiter.Take(start));
  // 20 per second: one more every 50 ms, not before.
  EXPECT_FALSE(limiter.Take(start + 49ms));
  EXPECT_TRUE(limiter.Take(start + 50ms));
  EXPECT_FALSE(limiter.Take(start + 50ms));
  // A steady 20/s goes on for ever.
  auto now = start + 50ms;
  for (int i = 0; i < 200; ++i) {
    now += 50ms;
    ASSERT_TRUE(limiter.Take(now)) << i;
  }
}

TEST(RateLimiter, RefillsNoFurtherThanTheBurst) {
  const RateLimiter::Clock::time_point start{};
  RateLimiter limiter(40, 20, start);
  // An hour at 20 per second would be 72,000, yet only the burst of 40 may be there.
  const auto later = start + 1h;
  int taken = 0;
  while (limiter.Take(later)) ++taken;
  EXPECT_EQ(taken, 40);
}

TEST(RateLimiter, IgnoresTimeGoingBackwards) {
  const RateLimiter::Clock::time_point start = RateLimiter::Clock::time_point{} + 10s;
  RateLimiter limiter(1, 1, start);
  EXPECT_TRUE(limiter.Take(start));
  // Had this earlier time become the new reference, the call at 500 ms would see 5.5 seconds of
  // refill and be allowed.
  EXPECT_FALSE(limiter.Take(start - 5s));
  EXPECT_FALSE(limiter.Take(start + 500ms));
  EXPECT_TRUE(limiter.Take(start + 1s));
}

}  // namespace
}  // namespace server
