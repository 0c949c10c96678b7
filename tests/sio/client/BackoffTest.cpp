// The reconnection wait, against the figures socket.io-client's own Backoff gives for the same
// attempt and random draw (delay 1000 ms, at most 5000 ms, randomizationFactor 0.5).
#include <gtest/gtest.h>

#include <set>

#include "sio/client/Backoff.hpp"

namespace sio {
namespace {

using std::chrono::milliseconds;

TEST(ReconnectDelay, MatchesTheOfficialClientDrawForDraw) {
  struct Case {
    int attempt;
    double random;
    long long ms;
  };
  const Case cases[] = {
      {0, 0.0, 1000}, {0, 0.05, 975}, {0, 0.15, 1075}, {0, 0.99, 1495}, {1, 0.3, 2300},
      {2, 0.42, 3160}, {3, 0.7, 5000}, {5, 0.01, 5000}, {5, 0.95, 5000}, {40, 0.5, 5000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReconnectDelay(milliseconds(1000), milliseconds(5000), 0.5, c.attempt, c.random).count(), c.ms)
        << "attempt " << c.attempt << ", random " << c.random;
}

TEST(ReconnectDelay, SpreadsClientsDroppedTogetherAndNoneWithoutAFactor) {
  std::set<long long> first;
  for (int i = 0; i < 100; ++i) {
    const long long ms = ReconnectDelay(milliseconds(1000), milliseconds(5000), 0.5, 0, i / 100.0).count();
    EXPECT_GE(ms, 500);
    EXPECT_LE(ms, 1500);
    first.insert(ms);
  }
  // A hundred clients land on a hundred different milliseconds, over most of the window.
  EXPECT_EQ(first.size(), 100u);
  EXPECT_LT(*first.begin(), 600);
  EXPECT_GT(*first.rbegin(), 1400);
  for (double random : {0.0, 0.37, 0.99})
    EXPECT_EQ(ReconnectDelay(milliseconds(1000), milliseconds(5000), 0.0, 2, random).count(), 4000);
}

}  // namespace
}  // namespace sio
