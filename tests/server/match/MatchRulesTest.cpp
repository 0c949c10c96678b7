/*
 * Checks the numbers and names a match is played by: how a pot is split into payout and rake,
 * which bets and times hold when nothing is set, and how strength names are read and written. The
 * tests work on a plain rules value or a free function, with no lobby and no clock.
 */
#include <gtest/gtest.h>

#include "server/match/MatchRules.hpp"

namespace {

using server::MatchRules;

TEST(MatchRules, TheWinnerGetsThePotLessTheRake) {
  struct Case {
    std::int64_t bet;
    int rakePercent;
    std::int64_t payout;
    std::int64_t rake;
  };
  // The rake is a share of the whole pot, not of one bet: 15 each at 10% makes a pot of 30, of
  // which 3 is kept and 27 paid out.
  for (const Case& c : {Case{100, 10, 180, 20}, Case{500, 10, 900, 100}, Case{1000, 10, 1800, 200},
                        Case{100, 0, 200, 0}, Case{15, 10, 27, 3}, Case{5, 10, 9, 1}}) {
    MatchRules rules;
    rules.rakePercent = c.rakePercent;
    SCOPED_TRACE(testing::Message() << "bet " << c.bet << " rake " << c.rakePercent << "%");
    EXPECT_EQ(rules.Payout(c.bet), c.payout);
    EXPECT_EQ(rules.Rake(c.bet), c.rake);
    EXPECT_EQ(rules.Payout(c.bet) + rules.Rake(c.bet), 2 * c.bet) << "no coin is made or lost";
  }
}

TEST(MatchRules, DefaultsAreTheHouseRules) {
  const MatchRules rules;
  EXPECT_EQ(rules.bets, (std::vector<std::int64_t>{100, 500, 1000}));
  EXPECT_TRUE(rules.HasRoom(500));
  EXPECT_FALSE(rules.HasRoom(200));
  EXPECT_EQ(rules.BoardSizeText(), "[7,7]");
  EXPECT_EQ(rules.turn, std::chrono::seconds(10));
  EXPECT_EQ(rules.timeOutsToLose, 2);
  EXPECT_EQ(rules.robotWait, std::chrono::seconds(10));
  EXPECT_EQ(rules.robotPauseMin, std::chrono::milliseconds(1500));
  EXPECT_EQ(rules.robotPauseMax, std::chrono::milliseconds(4000));
  EXPECT_EQ(rules.leadIn, std::chrono::milliseconds(5500));
  // With a lead-in of 5.5 s this pins the slack at 500 ms.
  EXPECT_EQ(rules.leadIn + rules.leadInSlack, std::chrono::seconds(6)) << "the first turn's start";
  EXPECT_EQ(rules.rakePercent, 10);
}

TEST(MatchRules, RobotStrengthByName) {
  EXPECT_EQ(server::ParseRobotStrength("hard"), server::RobotStrength::Hard);
  EXPECT_EQ(server::ParseRobotStrength("normal"), server::RobotStrength::Normal);
  EXPECT_EQ(server::ParseRobotStrength("weak"), server::RobotStrength::Weak);
  // A capital letter or an empty name gives nullopt instead of falling back to some strength.
  EXPECT_EQ(server::ParseRobotStrength("Weak"), std::nullopt);
  EXPECT_EQ(server::ParseRobotStrength(""), std::nullopt);
  EXPECT_EQ(server::RobotStrengthName(server::RobotStrength::Weak), "weak");
  EXPECT_EQ(server::RobotStrengthName(server::RobotStrength::Hard), "hard");
}

}  // namespace
