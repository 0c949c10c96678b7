/*
 * Checks the offer of a rematch that follows a finished match between two humans. Each test plays
 * a match to its result, lets the players ask, leave or wait, and then compares the last "RMR"
 * state each was sent with the escrows recorded by the ports. One ask only announces the wish; the
 * second one, inside the window, takes the bets and starts a match.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using server::LobbyVerdict;
using server::Rematch;

class Rematches : public LobbyTest {
 protected:
  // A match between the two played until both are told its result: each has moved once, then
  // the mover lets the clock run out twice.
  void PlayToAResult(const std::string& a = "alice", const std::string& b = "bob") {
    // Three turns are needed for two time-outs of the same player: the mover's, the opponent's,
    // then the mover's again. A failed ASSERT leaves only this helper, not the test that called
    // it.
    StartMatch(a, b);
    BothMove(a);
    timers.Advance(rules_.turn * 3);
    timers.RunDue();
    ASSERT_FALSE(ports.Last(a, "RST").is_null());
    ASSERT_FALSE(ports.Last(b, "RST").is_null());
    ASSERT_FALSE(lobby.InMatch(a));
  }
  // Gives the latest state only, so an old one stays visible until another "RMR" arrives. Empty
  // means none was ever sent.
  std::string State(const std::string& user) const {
    const Json rmr = ports.Last(user, "RMR");
    return rmr.is_null() ? "" : rmr["state"].get<std::string>();
  }
};

TEST_F(Rematches, WhenBothAskInTimeANewMatchOfTheSameBetStarts) {
  PlayToAResult();
  const std::size_t escrows = ports.escrows.size();
  // The last millisecond in which an ask still counts.
  timers.Advance(Rematch::kWindow - 1ms);
  EXPECT_EQ(lobby.AskRematch("bob"), LobbyVerdict::Taken);
  EXPECT_EQ(State("bob"), "waiting");
  EXPECT_EQ(State("alice"), "asked") << "the other's button can say the opponent wants one";
  EXPECT_EQ(ports.escrows.size(), escrows);
  EXPECT_EQ(lobby.AskRematch("alice"), LobbyVerdict::Taken);
  ASSERT_EQ(ports.escrows.size(), escrows + 1) << "the coins are checked and held as for any pairing";
  EXPECT_EQ(ports.escrows.back().bet, 100);
  timers.RunDue();
  EXPECT_TRUE(lobby.InMatch("alice") && lobby.InMatch("bob"));
  EXPECT_EQ(ports.Last("alice", "PD")["compInfo"]["_id"], "bob");
  timers.Advance(Rematch::kWindow);
  EXPECT_EQ(State("alice"), "asked") << "no word of an offer already taken";
}

TEST_F(Rematches, SeatsAreDrawnAgain) {
  std::set<std::string> firstSeats;
  for (int i = 0; i < 8; ++i) {
    PlayToAResult();
    lobby.AskRematch("alice");
    lobby.AskRematch("bob");
    timers.RunDue();
    // The user of the first stake stands for the first seat. With even draws, eight rounds would
    // all give the same user once in 128 runs of the test.
    firstSeats.insert(ports.escrows.back().stakes[0].user);
    timers.Advance(rules_.leadIn + rules_.leadInSlack);
    // That match is left without a move: void, no offer.
    lobby.Leave("alice");
    timers.RunDue();
  }
  EXPECT_EQ(firstSeats.size(), 2u);
}

TEST_F(Rematches, TheOneWhoAskedIsToldWhenTheOtherGoesOrTimeRunsOut) {
  struct Case {
    const char* name;
    std::function<void()> other;  // what bob does instead of asking
    std::string aliceHears;
  };
  const Case cases[] = {
      {"bob closes the result screen", [this] { lobby.Home("bob"); }, "gone"},
      {"bob's socket drops", [this] { lobby.Disconnected("bob"); }, "gone"},
      {"bob enters a room", [this] { Join(Human("bob"), 500); }, "gone"},
      {"fifteen seconds pass", [this] { timers.Advance(Rematch::kWindow); }, "expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lobby.Leave("bob");  // out of the last case's room
    PlayToAResult();
    const std::size_t escrows = ports.escrows.size();
    // This ask sends alice "waiting", which replaces the state left by the previous case, so a
    // stale "gone" cannot satisfy the check below.
    lobby.AskRematch("alice");
    c.other();
    EXPECT_EQ(State("alice"), c.aliceHears);
    EXPECT_EQ(lobby.AskRematch("bob"), LobbyVerdict::Ignored);
    EXPECT_EQ(State("bob"), "unavailable");
    EXPECT_EQ(ports.escrows.size(), escrows) << "no rematch";
    EXPECT_FALSE(lobby.InMatch("alice"));
  }
}

TEST_F(Rematches, NoneAfterARobotMatchOrForAPlayerWhoLeft) {
  Join(Human("carol"), 100);
  // Nobody else joins, so after this wait carol is matched with a robot.
  timers.Advance(rules_.robotWait);
  timers.RunDue();
  ASSERT_TRUE(lobby.InMatch("carol"));
  lobby.Leave("carol");
  timers.RunDue();
  EXPECT_EQ(lobby.AskRematch("carol"), LobbyVerdict::Ignored);
  EXPECT_EQ(State("carol"), "unavailable");

  StartMatch();
  BothMove();
  lobby.Leave("alice");
  timers.RunDue();
  ASSERT_FALSE(ports.Last("bob", "RST").is_null());
  EXPECT_EQ(lobby.AskRematch("bob"), LobbyVerdict::Ignored) << "the one who left is not asked back";
  EXPECT_EQ(State("bob"), "unavailable");
}

TEST_F(Rematches, AnEscrowThatFailsTellsTheOtherAndQueuesNobody) {
  PlayToAResult();
  // Ten coins cannot cover the bet of 100, so the escrow fails after both have agreed.
  ports.wallet["bob"] = 10;
  lobby.AskRematch("alice");
  lobby.AskRematch("bob");
  timers.RunDue();
  EXPECT_EQ(ports.Last("bob", "OUC"), Json::object());
  EXPECT_EQ(State("alice"), "failed");
  EXPECT_FALSE(lobby.Queued("alice") || lobby.InMatch("alice"));
}

}  // namespace
