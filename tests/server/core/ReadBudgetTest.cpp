#include "server/core/ReadBudget.hpp"

#include <gtest/gtest.h>

#include <string>

namespace server {
namespace {

using namespace std::chrono_literals;

// Takes until the budget refuses; how many it gave.
int TakeAll(ReadBudget& budget, const std::string& user, const std::string& address, ReadBudget::Clock::time_point at) {
  int taken = 0;
  while (taken < 10'000 && budget.Take(user, address, at)) ++taken;
  return taken;
}

TEST(ReadBudget, EachUserHasItsOwnBudgetAndAnAddressOneForAllItsUsers) {
  const ReadBudget::Clock::time_point start{};
  ReadBudget budget(ReadBudgetSettings{3, 1, 7, 2});
  EXPECT_EQ(TakeAll(budget, "ann", "10.0.0.1", start), 3);
  // Another user behind the same address still reads, up to what is left of the address's.
  EXPECT_EQ(TakeAll(budget, "bob", "10.0.0.1", start), 3);
  EXPECT_EQ(TakeAll(budget, "cem", "10.0.0.1", start), 1);
  // A user on another address is not touched by it.
  EXPECT_EQ(TakeAll(budget, "dan", "10.0.0.2", start), 3);
  // A read the address refused takes nothing from the user: once the address refills, cem has
  // the rest of its own budget.
  EXPECT_EQ(TakeAll(budget, "cem", "10.0.0.1", start + 1s), 2);
  EXPECT_EQ(TakeAll(budget, "ann", "10.0.0.1", start + 1s), 0) << "ann refilled one, the address had none left";
}

TEST(ReadBudget, RefillsAtTheSteadyRateAndForgetsWhoStoppedReading) {
  const ReadBudget::Clock::time_point start{};
  ReadBudget budget(ReadBudgetSettings{2, 4, 100000, 100000});
  for (int i = 0; i < 3000; ++i) budget.Take("user" + std::to_string(i), "10.0.0.9", start);
  EXPECT_EQ(TakeAll(budget, "user0", "10.0.0.9", start), 1);
  EXPECT_EQ(TakeAll(budget, "user0", "10.0.0.9", start + 250ms), 1);
  EXPECT_EQ(TakeAll(budget, "user0", "10.0.0.9", start + 2s), 2) << "never past the burst";
  // Long after, the buckets that refilled are dropped as new readers come.
  for (int i = 0; i < 3000; ++i) budget.Take("late" + std::to_string(i), "10.0.0.8", start + 1h);
  EXPECT_LT(budget.Tracked(), 3500u);
}

}  // namespace
}  // namespace server
