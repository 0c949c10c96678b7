/*
 * Drives the lobby from waiting in a bet's room to a match that starts, fails or is undone, on
 * simulated time and a fake store. Two waiting humans are paired as the second one joins, which
 * asks the store for an escrow; the answer comes only when the timers run, and PD and GST follow
 * only if it succeeds. Several tests use the gap between request and answer to empty a wallet,
 * leave the queue or destroy the lobby. A player left alone is given a robot after the wait, and
 * one whose pairing fell through can return to the line.
 */
#include <gtest/gtest.h>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using server::LobbyVerdict;
using Level = server::MatchPorts::LogLevel;

using Matchmaking = LobbyTest;

TEST_F(Matchmaking, WaitingIsAnsweredAtOnceAndPairsFirstComeFirstServedPerBet) {
  EXPECT_EQ(Join(Human("a"), 100), LobbyVerdict::Taken);
  EXPECT_EQ(ports.EventsTo("a"), (std::vector<std::string>{"WRR"}));
  EXPECT_EQ(Join(Human("x"), 500), LobbyVerdict::Taken);
  EXPECT_EQ(Join(Human("b"), 100), LobbyVerdict::Taken);
  EXPECT_EQ(Join(Human("c"), 100), LobbyVerdict::Taken);
  ASSERT_EQ(ports.escrows.size(), 1u) << "only a and b are paired; x is alone in its room";
  EXPECT_EQ(ports.escrows[0].bet, 100);
  EXPECT_EQ(ports.escrows[0].stakes[0].user, "a");
  EXPECT_EQ(ports.escrows[0].stakes[1].user, "b");
  // c came third to the room for 100 and finds a and b already paired off, so it is the one player
  // counted there.
  EXPECT_EQ(lobby.QueueLength(100), 1u);
  EXPECT_EQ(lobby.QueueLength(500), 1u);
  EXPECT_EQ(ports.EventsTo("a"), (std::vector<std::string>{"WRR"})) << "nothing before the escrow is done";

  timers.RunDue();
  EXPECT_EQ(ports.EventsTo("a"), (std::vector<std::string>{"WRR", "PD", "GST"}));
  EXPECT_EQ(ports.EventsTo("b"), (std::vector<std::string>{"WRR", "PD", "GST"}));
  // Each started with 1000 coins and staked 100.
  EXPECT_EQ(ports.pushes, (std::vector<std::pair<std::string, std::int64_t>>{{"a", 900}, {"b", 900}}))
      << "a UC for each with the balance after escrow";
  EXPECT_TRUE(lobby.Queued("c"));
  EXPECT_EQ(lobby.RunningMatches(), 1u);

  EXPECT_EQ(Join(Human("d"), 100), LobbyVerdict::Taken);
  ASSERT_EQ(ports.escrows.size(), 2u);
  EXPECT_EQ(ports.escrows[1].stakes[0].user, "c") << "the one who waited longer takes the first seat";
  EXPECT_EQ(ports.escrows[1].stakes[1].user, "d");
}

TEST_F(Matchmaking, MatchDetailsNameTheReceiverAsUserInfoAndTheOpponentAsCompInfo) {
  Join(Human("a"), 100);
  Join(Human("b"), 100);
  timers.RunDue();
  const Json forA = ports.Last("a", "PD");
  const Json forB = ports.Last("b", "PD");
  EXPECT_EQ(forA["userInfo"]["_id"], "a");
  EXPECT_EQ(forA["compInfo"]["_id"], "b");
  EXPECT_EQ(forB["userInfo"]["_id"], "b");
  EXPECT_EQ(forB["compInfo"]["_id"], "a");
  EXPECT_EQ(forA["userInfo"]["coins"], 900);
  EXPECT_EQ(forA["userInfo"]["btc"], 100);
  EXPECT_EQ(forA["userInfo"]["is_robot"], false);
  EXPECT_EQ(forA["tos"], forB["tos"]) << "one first mover for both";
  EXPECT_TRUE(forA["tos"] == "a" || forA["tos"] == "b");
  EXPECT_EQ(forA["boardsize"], 7);
  EXPECT_EQ(ports.Last("a", "GST"), (Json{{"timer", 10}}));
}

// A fair draw would pick the same seat twenty times running about once in 500,000 tries, so seeing
// only one seat means the draw is stuck.
TEST_F(Matchmaking, TheFirstMoverIsDrawnFromTheSeed) {
  std::set<std::string> firsts;
  for (int i = 0; i < 20; ++i) {
    const std::string a = "a" + std::to_string(i);
    const std::string b = "b" + std::to_string(i);
    Join(Human(a), 100);
    Join(Human(b), 100);
    timers.RunDue();
    firsts.insert(ports.Last(a, "PD")["tos"] == a ? "first seat" : "second seat");
  }
  EXPECT_EQ(firsts.size(), 2u) << "either seat may move first";
}

TEST_F(Matchmaking, ARobotTakesTheSeatAtExactlyTheRobotWait) {
  Join(Human("a"), 500);
  // 9999 ms and then 1 ms more make exactly the 10 s wait; the robot must come on the limit
  // itself, neither before nor after it.
  timers.Advance(9999ms);
  EXPECT_TRUE(ports.escrows.empty());
  EXPECT_TRUE(lobby.Queued("a"));
  timers.Advance(1ms);
  ASSERT_EQ(ports.escrows.size(), 1u);
  EXPECT_EQ(ports.robotBets, (std::vector<std::int64_t>{500}));
  EXPECT_EQ(ports.escrows[0].stakes[1].user, "robot-7");
  EXPECT_TRUE(ports.escrows[0].stakes[1].isRobot);
  timers.RunDue();
  const Json pd = ports.Last("a", "PD");
  EXPECT_EQ(pd["compInfo"]["_id"], "robot-7");
  EXPECT_EQ(pd["compInfo"]["is_robot"], true);
  EXPECT_EQ(pd["compInfo"]["un"], "Meera");
  EXPECT_EQ(pd["compInfo"]["coins"], 4321) << "the robot's own coins, not the house account's";
  EXPECT_EQ(lobby.Stats().robotMatchesStarted, 1u);
  EXPECT_EQ(ports.house, 100000 - 500) << "the house funds the robot's bet";
}

TEST_F(Matchmaking, AHumanWithinTheWaitBeatsTheRobot) {
  Join(Human("a"), 100);
  timers.Advance(9s);
  Join(Human("b"), 100);
  // This reaches 14 s after a joined, past the moment its robot was due, so a robot timer that
  // outlived the pairing would show up here.
  timers.Advance(5s);
  EXPECT_TRUE(ports.robotBets.empty());
  ASSERT_EQ(ports.escrows.size(), 1u);
  EXPECT_FALSE(ports.escrows[0].stakes[1].isRobot);
}

TEST_F(Matchmaking, LeavingOrDroppingOutOfTheQueueLeavesIt) {
  Join(Human("a"), 100);
  Join(Human("x"), 1000);
  timers.Advance(3s);
  EXPECT_EQ(lobby.Leave("a"), LobbyVerdict::Taken);
  lobby.Disconnected("x");
  EXPECT_FALSE(lobby.Queued("a"));
  EXPECT_FALSE(lobby.Queued("x"));
  // Far past the 10 s wait of both players, so a timer left behind by either way of leaving would
  // have asked for a robot.
  timers.Advance(60s);
  EXPECT_TRUE(ports.robotBets.empty()) << "no robot for someone who left";
  Join(Human("b"), 100);
  EXPECT_TRUE(ports.escrows.empty()) << "b is not paired with a who left";
  EXPECT_EQ(lobby.Leave("nobody"), LobbyVerdict::Ignored);
}

TEST_F(Matchmaking, WaitRequestsThatDoNotRepeatTheAcceptedBetOnTheOneBoardAreIgnored) {
  struct Case {
    const char* name;
    std::int64_t accepted;  // 0: no "BTCR" at all
    Json data;
  };
  // In the last row the accepted and the requested bet agree at 250, so only the lack of such a
  // room can refuse it. In the second row both bets are real rooms, and only their difference
  // counts.
  const Case cases[] = {
      {"no accepted bet", 0, Json{{"coins", 100}, {"boardSize", "[7,7]"}}},
      {"another bet", 500, Json{{"coins", 100}, {"boardSize", "[7,7]"}}},
      {"bet as text", 100, Json{{"coins", "100"}, {"boardSize", "[7,7]"}}},
      {"no bet", 100, Json{{"boardSize", "[7,7]"}}},
      {"other board", 100, Json{{"coins", 100}, {"boardSize", "[8,8]"}}},
      {"board as array", 100, Json{{"coins", 100}, {"boardSize", Json::array({7, 7})}}},
      {"no board", 100, Json{{"coins", 100}}},
      {"not an object", 100, Json::array({""})},
      {"not a room", 250, Json{{"coins", 250}, {"boardSize", "[7,7]"}}},
  };
  for (const Case& c : cases) {
    // A player of its own for each row keeps an acceptance left unused by one row from serving the
    // next.
    const auto player = Human(std::string("p-") + c.name);
    if (c.accepted != 0) lobby.BetAccepted(player.id, c.accepted);
    EXPECT_EQ(lobby.WaitForRoom(player, c.data), LobbyVerdict::Ignored) << c.name;
    EXPECT_FALSE(lobby.Queued(player.id)) << c.name;
  }
  EXPECT_TRUE(ports.sent.empty()) << "an ignored request is not answered";
  EXPECT_EQ(lobby.Stats().requestsIgnored, std::size(cases));
  EXPECT_TRUE(ports.Logged(Level::Debug, "boardSize is not [7,7]"));
}

TEST_F(Matchmaking, AnAcceptedBetServesOneWaitAndNobodyWaitsTwice) {
  const auto a = Human("a");
  lobby.BetAccepted("a", 100);
  EXPECT_EQ(lobby.WaitForRoom(a, WrData(100)), LobbyVerdict::Taken);
  lobby.BetAccepted("a", 100);
  // The refusal must not use up the second acceptance: the wait after the next Leave lives on it,
  // and the one after that finds none left.
  EXPECT_EQ(lobby.WaitForRoom(a, WrData(100)), LobbyVerdict::Ignored) << "already waiting";
  EXPECT_EQ(lobby.Leave("a"), LobbyVerdict::Taken);
  EXPECT_EQ(lobby.WaitForRoom(a, WrData(100)), LobbyVerdict::Taken) << "on the second acceptance";
  EXPECT_EQ(lobby.Leave("a"), LobbyVerdict::Taken);
  EXPECT_EQ(lobby.WaitForRoom(a, WrData(100)), LobbyVerdict::Ignored) << "both acceptances are used up";
  lobby.BetAccepted("a", 100);
  EXPECT_EQ(lobby.WaitForRoom(a, WrData(100)), LobbyVerdict::Taken);
}

TEST_F(Matchmaking, AFailedEscrowStartsNoMatchAndIsLogged) {
  Join(Human("poor", 1000), 100);
  Join(Human("rich", 1000), 100);
  // The escrow was already asked for when b's counterpart joined, but the store looks at the
  // wallet only when it answers, so this change makes it fail.
  ports.wallet["poor"] = 50;  // spent since the bet was accepted
  timers.RunDue();
  EXPECT_EQ(lobby.RunningMatches(), 0u);
  EXPECT_FALSE(lobby.InMatch("poor"));
  EXPECT_EQ(ports.EventsTo("poor"), (std::vector<std::string>{"WRR", "OUC"}));
  EXPECT_EQ(ports.EventsTo("rich"), (std::vector<std::string>{"WRR"}));
  EXPECT_TRUE(lobby.Queued("rich")) << "the other player waits on, first in line";
  EXPECT_FALSE(lobby.Queued("poor"));
  EXPECT_EQ(ports.wallet["rich"], 1000);
  EXPECT_EQ(lobby.Stats().escrowFailures, 1u);
  EXPECT_TRUE(ports.Logged(Level::Warning, "escrow failed"));

  ports.storeDown = true;
  // No time has passed since "rich" joined, so its 10 s robot wait ends here, although it was
  // paired and put back in between.
  timers.Advance(10s);  // a robot for "rich", but the store fails
  EXPECT_EQ(lobby.RunningMatches(), 0u);
  EXPECT_TRUE(lobby.Queued("rich"));
  EXPECT_EQ(lobby.Stats().escrowFailures, 2u);
  ports.storeDown = false;
  // After a failed robot escrow the next try comes 30 s later: at 29 s there are still two
  // requests, and the last second brings the third.
  timers.Advance(29s);
  EXPECT_EQ(ports.escrows.size(), 2u) << "a failed robot escrow is not tried again at once";
  timers.Advance(1s);
  EXPECT_EQ(lobby.RunningMatches(), 1u) << "the next try succeeds";
}

// After the failure a and b sit in line together without being paired again at once, which would
// loop for as long as the store is down. The next join sets pairing off again, and it takes the
// two at the front, so c, whose arrival caused it, is the one who waits.
TEST_F(Matchmaking, PlayersPutBackAfterAStoreFailureKeepTheirOrder) {
  ports.storeDown = true;
  Join(Human("a"), 100);
  Join(Human("b"), 100);
  timers.RunDue();
  EXPECT_EQ(lobby.QueueLength(100), 2u);
  EXPECT_EQ(lobby.RunningMatches(), 0u);
  ports.storeDown = false;
  Join(Human("c"), 100);
  ASSERT_EQ(ports.escrows.size(), 2u);
  EXPECT_EQ(ports.escrows[1].stakes[0].user, "a");
  EXPECT_EQ(ports.escrows[1].stakes[1].user, "b");
  EXPECT_TRUE(lobby.Queued("c"));
}

TEST_F(Matchmaking, LeavingWhileTheEscrowRunsUndoesItAndTheOtherWaitsAgain) {
  Join(Human("a"), 100);
  Join(Human("b"), 100);
  // The escrow is under way and cannot be called back, so leaving is only noted; once the store
  // answers, the lobby gives the stakes back with a Void settlement.
  EXPECT_EQ(lobby.Leave("a"), LobbyVerdict::Taken);
  timers.RunDue();
  EXPECT_EQ(lobby.RunningMatches(), 0u);
  ASSERT_EQ(ports.settlements.size(), 1u);
  EXPECT_EQ(ports.settlements[0].kind, server::SettlementKind::Void);
  // The refund was asked for during the first run, so the store gets a second one to carry it out.
  timers.RunDue();
  EXPECT_EQ(ports.wallet["a"], 1000);
  EXPECT_EQ(ports.wallet["b"], 1000);
  EXPECT_EQ(ports.EventsTo("a"), (std::vector<std::string>{"WRR"}));
  EXPECT_TRUE(lobby.Queued("b"));
}

TEST_F(Matchmaking, DuringMaintenanceNoMatchStartsButRunningOnesPlayOn) {
  StartMatch("a", "b");
  Join(Human("c"), 100);
  lobby.SetOpen(false);
  EXPECT_FALSE(lobby.Queued("c"));
  EXPECT_EQ(Join(Human("d"), 100), LobbyVerdict::Ignored);
  timers.Advance(15s);  // past the robot wait; the running match's first turn ran out meanwhile
  EXPECT_TRUE(ports.robotBets.empty());
  EXPECT_EQ(lobby.RunningMatches(), 1u);
  // The mover is looked up afresh because the turn passed at 10 s; the player who was first to
  // move would be refused now.
  EXPECT_EQ(lobby.Move(Mover("a"), Mou("[0,0]", "S")), LobbyVerdict::Taken);
  lobby.SetOpen(true);
  EXPECT_EQ(Join(Human("e"), 100), LobbyVerdict::Taken);
}

TEST_F(Matchmaking, StoppingVoidsRunningMatchesWithRefunds) {
  StartMatch("a", "b", 500);
  EXPECT_EQ(ports.wallet["a"], 500);
  // The matches are gone as soon as this returns, while the refunds still need the timers to run.
  // It also closes the lobby, as the last check shows.
  lobby.VoidAll();
  EXPECT_EQ(lobby.RunningMatches(), 0u);
  timers.RunDue();
  EXPECT_EQ(ports.wallet["a"], 1000);
  EXPECT_EQ(ports.wallet["b"], 1000);
  EXPECT_EQ(ports.Last("a", "RST"), nullptr) << "a voided match has no result";
  EXPECT_FALSE(lobby.Open());
}

TEST_F(Matchmaking, LateStoreAnswersAfterTheLobbyIsGoneAreHarmless) {
  // A clock and a store of its own, declared outside the inner block, outlive the lobby; the
  // fixture's lobby lives as long as the test and could not show this.
  server::SimulatedTimers clock;
  FakePorts store(clock);
  store.wallet = {{"a", 1000}, {"b", 1000}};
  {
    server::Lobby shortLived(rules_, store, clock, 1);
    shortLived.BetAccepted("a", 100);
    shortLived.WaitForRoom({"a", "A", "1", "s-a", false, 1000}, WrData(100));
    shortLived.BetAccepted("b", 100);
    shortLived.WaitForRoom({"b", "B", "1", "s-b", false, 1000}, WrData(100));
  }
  // The escrow answer for a and b arrives now, with its lobby destroyed. It must not reach into
  // that lobby, and a sees nothing after its WRR.
  clock.Advance(1min);
  EXPECT_EQ(store.EventsTo("a"), (std::vector<std::string>{"WRR"}));
}

}  // namespace
