#include <gtest/gtest.h>

#include "StoreFixture.hpp"
#include "server/store/BonusCalendar.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;

TEST(BonusCalendarTest, ServerDayFollowsUtcAndTheOffset) {
  BonusCalendar utc;
  const auto at = [](std::int64_t s) { return std::chrono::sys_seconds(std::chrono::seconds(s)); };
  EXPECT_EQ(utc.DayOf(at(0)), 0);
  EXPECT_EQ(utc.DayOf(at(86399)), 0);
  EXPECT_EQ(utc.DayOf(at(86400)), 1);
  EXPECT_EQ(utc.DayOf(at(-1)), -1);
  BonusCalendar shifted{std::chrono::hours(5), 7};  // days start at 05:00 UTC
  EXPECT_EQ(shifted.DayOf(at(86400 + 4 * 3600)), 0);
  EXPECT_EQ(shifted.DayOf(at(86400 + 5 * 3600)), 1);
}

TEST(BonusCalendarTest, SeriesDays) {
  const BonusCalendar calendar;
  struct Case {
    std::optional<std::int64_t> lastDay;
    int lastSeries;
    int expected;
  };
  const std::int64_t today = 100;
  const Case cases[] = {
      {std::nullopt, 0, 1},  // never collected
      {99, 1, 2},            // yesterday: grows
      {99, 6, 7},
      {99, 7, 1},            // the series is over: a new one
      {98, 4, 1},            // a missed day: again from 1
      {50, 3, 1},
      {101, 3, 1},           // a claim "in the future" (clock set back) does not continue
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calendar.SeriesDayOn(today, c.lastDay, c.lastSeries), c.expected)
        << c.lastDay.value_or(-1) << "/" << c.lastSeries;
  }
}

class BonusTest : public StoreContract {};

TEST_P(BonusTest, ClaimsAlongTheCalendar) {
  const User ann = Guest("dev-ann");
  struct Step {
    std::chrono::seconds advance;  // before this step
    bool claim;
    bool available;                // before claiming
    int day;
    std::int64_t amount;
  };
  const Step steps[] = {
      {0s, true, true, 1, 100},   {24h, true, true, 2, 150}, {24h, true, true, 3, 200},
      {24h, true, true, 4, 250},  {24h, true, true, 5, 300}, {24h, true, true, 6, 400},
      {24h, true, true, 7, 500},  {24h, true, true, 1, 100},  // a new series after day 7
      {24h, true, true, 2, 150},  {48h, true, true, 1, 100},  // a missed day
      {13h, false, false, 1, 100},                            // later that same day: collected
  };
  std::int64_t coins = 5000;
  int n = 0;
  for (const Step& step : steps) {
    Advance(step.advance);
    const BonusState state = store_->SignIn(SignInForm{"Guest", "dev-ann", "Ann", "3"}).bonus;
    EXPECT_EQ(state.available, step.available) << "step " << n;
    EXPECT_EQ(state.day, step.day) << "step " << n;
    EXPECT_EQ(state.amount, step.amount) << "step " << n;
    if (step.claim) {
      const BonusClaim claim = store_->ClaimBonus(ann.id);
      coins += step.amount;
      EXPECT_EQ(claim.status, ClaimStatus::Ok) << "step " << n;
      EXPECT_EQ(claim.day, step.day);
      EXPECT_EQ(claim.coins, coins);
      EXPECT_FALSE(store_->Bonus(ann.id)->available);
    }
    ++n;
  }
  ExpectLedgerSound();
}

TEST_P(BonusTest, OneClaimPerServerDay) {
  const User ann = Guest("dev-ann");
  EXPECT_EQ(store_->ClaimBonus(ann.id).status, ClaimStatus::Ok);
  const BonusClaim again = store_->ClaimBonus(ann.id);
  EXPECT_EQ(again.status, ClaimStatus::AlreadyClaimed);
  EXPECT_EQ(again.coins, 5100);
  // 10:00 + 13:59:59 is still the same UTC day.
  Advance(13h + 59min + 59s);
  EXPECT_EQ(store_->ClaimBonus(ann.id).status, ClaimStatus::AlreadyClaimed);
  Advance(1s);
  EXPECT_EQ(store_->ClaimBonus(ann.id).status, ClaimStatus::Ok);
  EXPECT_EQ(Coins(ann.id), 5250);
  // The clock set back into a day already paid pays nothing.
  Advance(-24h);
  EXPECT_EQ(store_->ClaimBonus(ann.id).status, ClaimStatus::AlreadyClaimed);
  EXPECT_EQ(Coins(ann.id), 5250);
  EXPECT_EQ(store_->ClaimBonus(store_->House().id).status, ClaimStatus::UnknownUser);
  EXPECT_EQ(store_->ClaimBonus(Robot("r1").id).status, ClaimStatus::UnknownUser);
  ExpectLedgerSound();
}

TEST_P(BonusTest, ConfiguredTableAndDayOffset) {
  settings_.bonusAmounts = {10, 20, 30};
  settings_.dayOffset = 12h;  // days start at 12:00 UTC; the fixture starts at 10:00
  Reopen();
  const User ann = Guest("dev-ann");
  EXPECT_EQ(store_->ClaimBonus(ann.id).amount, 10);
  Advance(2h);  // 12:00: a new server day
  EXPECT_EQ(store_->ClaimBonus(ann.id).amount, 20);
  Advance(24h);
  EXPECT_EQ(store_->ClaimBonus(ann.id).amount, 30);
  Advance(24h);
  EXPECT_EQ(store_->ClaimBonus(ann.id).amount, 10);
  EXPECT_EQ(Coins(ann.id), 5070);
}

SOS_STORE_CONTRACT(BonusTest);

}  // namespace
}  // namespace server::test
