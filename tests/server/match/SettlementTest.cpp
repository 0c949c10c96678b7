/*
 * Plays matches through the lobby on a simulated clock and then compares wallets, house account
 * and escrow with what the stakes should have produced. The fixture's fake ports hold those
 * accounts and record settlements, pushes and log lines. A match is started, both sides move, and
 * one player leaves, which makes the other the winner. The store answers through timers, so coin
 * checks come after the timers have run.
 */
#include <gtest/gtest.h>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using server::SettlementKind;

using Settlement = LobbyTest;

TEST_F(Settlement, TheWinnerGetsThePotLessTheRakeInEveryRoom) {
  struct Case {
    std::int64_t bet;
    std::int64_t wincoins;
  };
  // Numbers the players of each round, because the three bets share one lobby and one set of
  // ports.
  int n = 0;
  for (const Case& c : {Case{100, 180}, Case{500, 900}, Case{1000, 1800}}) {
    SCOPED_TRACE(testing::Message() << "bet " << c.bet);
    const std::string a = "a" + std::to_string(n);
    const std::string b = "b" + std::to_string(n);
    ++n;
    // The sum is taken before StartMatch creates two wallets of 1000 each, hence the added 2000.
    const std::int64_t total = ports.Total() + 2000;
    const std::int64_t house = ports.house;
    StartMatch(a, b, c.bet);
    BothMove(a);
    EXPECT_EQ(ports.wallet[a], 1000 - c.bet) << "the bet is in escrow while the match runs";
    lobby.Leave(a);
    EXPECT_EQ(ports.Last(b, "RST"), nullptr) << "announced only once the store has it";
    timers.RunDue();
    EXPECT_EQ(ports.Last(b, "RST")["wincoins"], c.wincoins);
    const server::Settlement& settled = ports.settlements.back();
    EXPECT_EQ(settled.kind, SettlementKind::Win);
    EXPECT_EQ(settled.stakes[settled.winner].user, b);
    EXPECT_EQ(settled.stakes[settled.loser].user, a);
    EXPECT_EQ(settled.payout, c.wincoins);
    // For a bet of 100 the pot is 200, the payout 180 and the rake 20.
    EXPECT_EQ(settled.rake, 2 * c.bet - c.wincoins);
    EXPECT_EQ(ports.wallet[a], 1000 - c.bet);
    EXPECT_EQ(ports.wallet[b], 1000 - c.bet + c.wincoins);
    EXPECT_EQ(ports.house, house + 2 * c.bet - c.wincoins);
    EXPECT_EQ(ports.escrowHeld, 0);
    EXPECT_EQ(ports.Total(), total) << "no coin made or lost";
    EXPECT_EQ(ports.pushes.back(), (std::pair<std::string, std::int64_t>{b, 1000 - c.bet + c.wincoins}))
        << "the new balance is pushed";
  }
}

TEST_F(Settlement, TheHouseFundsAndCollectsARobotsBet) {
  Join(Human("a"), 100);
  // Ten seconds without a second player bring in the robot; RunDue then delivers the escrow
  // answer.
  timers.Advance(10s);
  timers.RunDue();
  ASSERT_TRUE(lobby.InMatch("a"));
  EXPECT_EQ(ports.house, 100000 - 100);
  timers.Advance(rules_.leadIn + rules_.leadInSlack);
  // Both sides move once, so the match counts.
  for (int step = 0; step < 40 && ports.To("a").size() < 8; ++step) {
    // The last "TST" sent to a tells whose turn it is. The step limit ends the loop even if the
    // turn never passes.
    if (Mover("a") == "a") {
      lobby.Move("a", Mou(FreeCell("a"), "O"));
    } else {
      timers.Advance(1s);
    }
  }
  lobby.Leave("a");
  timers.RunDue();
  const server::Settlement& settled = ports.settlements.back();
  EXPECT_TRUE(settled.stakes[settled.winner].isRobot);
  // 99900 after the stake, plus 180 payout and 20 rake, gives 100100.
  EXPECT_EQ(ports.house, 100000 - 100 + 200) << "the robot's payout and the rake both go to the house";
  EXPECT_EQ(ports.wallet["a"], 900);
  for (const auto& [user, coins] : ports.pushes) EXPECT_NE(user, "robot-7") << "robots get no balance push";
}

TEST_F(Settlement, AFailedSettlementIsCountedAndLoggedAsAnError) {
  StartMatch();
  BothMove();
  // Set after StartMatch, since this flag makes escrows fail too and the match would never begin.
  ports.storeDown = true;
  lobby.Leave("alice");
  timers.RunDue();
  EXPECT_EQ(lobby.Stats().settlementFailures, 1u);
  EXPECT_TRUE(ports.Logged(server::MatchPorts::LogLevel::Error, "match-1 not settled: store unavailable"));
  EXPECT_EQ(ports.Last("bob", "RST")["win"]["_id"], "bob") << "the result stands; the escrow waits for recovery";
}

// Matches that end while the store is out keep their result; their payouts (a win, a void of a
// pairing whose player left during escrow) go through once the store is back, each exactly once,
// with one error line per match however long the outage lasts.
TEST_F(Settlement, SettlementsTheStoreCouldNotTakeGoThroughOnceItIsBack) {
  using namespace std::chrono_literals;
  StartMatch();
  BothMove();
  // Unlike storeDown, this leaves escrows working, so the second pairing can still be charged.
  ports.settlementsDown = true;
  lobby.Leave("alice");  // bob wins
  // A second pairing whose player is gone before the escrow answers: its refund also waits.
  ASSERT_EQ(Join(Human("carol"), 100), server::LobbyVerdict::Taken);
  ASSERT_EQ(Join(Human("dave"), 100), server::LobbyVerdict::Taken);
  // Must come before RunDue: the escrow is already requested, but its answer is still waiting on
  // the clock.
  lobby.Disconnected("dave");
  timers.RunDue();
  ASSERT_EQ(ports.escrows.size(), 2u);
  ASSERT_EQ(ports.wallet["carol"], 900) << "the escrow went through";
  lobby.Leave("carol");  // back in the queue: out of it, so no robot match starts
  // Four wallets of 900, 400 in escrow and the house's 100000 make 104000. Escrow is counted, so
  // later payouts must leave the sum unchanged.
  const std::int64_t total = ports.Total();

  timers.Advance(10min);  // a long outage: tried again and again
  // The fake records a settlement before answering it, so failed tries count here as well.
  const std::size_t tries = ports.settlements.size();
  EXPECT_GT(tries, 6u);
  EXPECT_LT(tries, 2u * 40u) << "tried again with growing pauses, not in a loop";
  EXPECT_EQ(lobby.Stats().settlementFailures, 2u);
  std::size_t errors = 0;
  for (const auto& [level, line] : ports.logs) errors += level == server::MatchPorts::LogLevel::Error ? 1 : 0;
  EXPECT_EQ(errors, lobby.Stats().settlementFailures) << "one error line per match, not one per try";
  EXPECT_EQ(ports.wallet["bob"], 900);

  ports.settlementsDown = false;
  // Long enough for the next try of both matches to fall due, even after the pauses have grown.
  timers.Advance(31s);
  EXPECT_EQ(ports.wallet["bob"], 1000 - 100 + 180) << "the winner is paid once the store is back";
  EXPECT_EQ(ports.wallet["alice"], 900);
  EXPECT_EQ(ports.wallet["carol"], 1000) << "the pairing undone during the outage is refunded";
  EXPECT_EQ(ports.wallet["dave"], 1000);
  EXPECT_EQ(ports.escrowHeld, 0);
  EXPECT_EQ(ports.Total(), total);
  EXPECT_TRUE(ports.Logged(server::MatchPorts::LogLevel::Info, "match-1 settled after"));
  EXPECT_NE(std::find(ports.pushes.begin(), ports.pushes.end(), std::pair<std::string, std::int64_t>{"bob", 1080}),
            ports.pushes.end());

  // A repeated try would lengthen this list even if the fake refused it as already settled.
  const std::size_t after = ports.settlements.size();
  timers.Advance(10min);
  EXPECT_EQ(ports.settlements.size(), after) << "nothing is tried again once it went through";
}

}  // namespace
