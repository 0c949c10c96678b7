/*
 * Follows a private table from the code its creator gets to the match a friend starts with it, or
 * to the reason it ended. Opening answers with FTR and moves no coins; a friend who sends the code
 * gets FJR, and from there escrow, PD and GST go as for a room pairing. Refusals and closed tables
 * are told with FX, which carries the code and a reason, while a player short of coins gets OUC
 * instead. Expiry and the limit on wrong guesses both run on the simulated clock, so tests step
 * right up to the edge and over it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using server::LobbyVerdict;
using server::PrivateTables;
using Level = server::MatchPorts::LogLevel;

class PrivateTable : public LobbyTest {
 protected:
  // Opens a table for `bet` and gives its code.
  std::string Open(const server::MatchPlayer& creator, std::int64_t bet) {
    // The bet goes out as text here. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_EQ(lobby.OpenTable(creator, Json{{"coins", std::to_string(bet)}}), LobbyVerdict::Taken);
    const Json ftr = ports.Last(creator.id, "FTR");
    return ftr.is_null() ? "" : ftr["code"].get<std::string>();
  }
  LobbyVerdict Try(const server::MatchPlayer& joiner, const std::string& code) {
    return lobby.JoinTable(joiner, Json{{"code", code}});
  }
  // Why the last refusal to `user` said no.
  std::string Why(const std::string& user) const {
    // FX also tells a creator why a table ended, so this serves both sides; with no FX sent yet it
    // gives an empty string.
    const Json fx = ports.Last(user, "FX");
    return fx.is_null() ? "" : fx["why"].get<std::string>();
  }
};

TEST_F(PrivateTable, AFriendTakesTheCodeAndBothPlayAsARoomPairingWithNoRobot) {
  const auto alice = Human("alice");
  const std::string code = Open(alice, 500);
  ASSERT_EQ(code.size(), PrivateTables::kCodeLength);
  for (char c : code) EXPECT_NE(PrivateTables::kAlphabet.find(c), std::string_view::npos) << code;
  // The bet sent as text comes back as a number, and 600 seconds are the ten minutes a code lives.
  EXPECT_EQ(ports.Last("alice", "FTR"), (Json{{"code", code}, {"coins", 500}, {"seconds", 600}}));
  EXPECT_TRUE(ports.escrows.empty()) << "no coins move before the pairing";

  // Long past the 10 s after which a room would seat a robot, yet inside the life of the code.
  timers.Advance(5min);
  EXPECT_TRUE(ports.robotBets.empty()) << "no robot ever takes a private seat";
  std::string typed = code;
  // tolower needs a value in the range of unsigned char; a negative char passed to it is undefined
  // behaviour.
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(Try(Human("bob"), typed), LobbyVerdict::Taken) << "a code is read in any letter case";
  EXPECT_EQ(ports.Last("bob", "FJR"), (Json{{"code", code}, {"coins", 500}}));
  ASSERT_EQ(ports.escrows.size(), 1u);
  EXPECT_EQ(ports.escrows[0].bet, 500);
  // Compared as a set, so the test does not depend on which of the two gets the first seat.
  std::set<std::string> seated{ports.escrows[0].stakes[0].user, ports.escrows[0].stakes[1].user};
  EXPECT_EQ(seated, (std::set<std::string>{"alice", "bob"}));

  timers.RunDue();
  for (const char* user : {"alice", "bob"}) {
    const auto events = ports.EventsTo(user);
    ASSERT_GE(events.size(), 2u);
    // Only the last two events are compared, since the two players come here by different ways:
    // one has an FTR before them, the other an FJR.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()), (std::vector<std::string>{"PD", "GST"})) << user;
  }
  EXPECT_EQ(ports.wallet["alice"], 500);
  EXPECT_TRUE(lobby.InMatch("alice") && lobby.InMatch("bob"));
  timers.Advance(rules_.leadIn + rules_.leadInSlack);
  BothMove("bob");
  EXPECT_EQ(lobby.Stats().robotMatchesStarted, 0u);
}

TEST_F(PrivateTable, ACodeIsRefusedSayingWhy) {
  using SetUp = std::function<std::string(const std::string& code, const std::string& creator)>;
  struct Case {
    const char* name;
    SetUp setUp;  // brings the table into the state to try; gives the code to try
    std::string why;
  };
  // Each row gets a freshly opened table, changes it, and returns the code to try. The first two
  // leave the table alone and try another code; the others spoil the real one, so the reason must
  // come from what became of that table.
  const Case cases[] = {
      {"never issued", [](const std::string&, const std::string&) { return std::string("ACDEFG"); },
       "unknown"},
      {"empty", [](const std::string&, const std::string&) { return std::string(); }, "unknown"},
      {"past its ten minutes",
       [this](const std::string& code, const std::string&) {
         // Exactly ten minutes is already too late.
         timers.Advance(10min);
         return code;
       },
       "expired"},
      {"taken by another friend",
       [this](const std::string& code, const std::string& creator) {
         EXPECT_EQ(Try(Human("other-" + creator), code), LobbyVerdict::Taken);
         return code;
       },
       "taken"},
      {"cancelled by its creator",
       [this](const std::string& code, const std::string& creator) {
         EXPECT_EQ(lobby.CancelTable(creator), LobbyVerdict::Taken);
         return code;
       },
       "cancelled"},
      {"its creator's socket gone",
       [this](const std::string& code, const std::string& creator) {
         lobby.Disconnected(creator);
         return code;
       },
       "cancelled"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string creator = "alice" + std::to_string(i);
    // New names for each row, alice0 with bob0 and so on: some players are in a match by the end
    // of their row, and wrong tries are counted per socket.
    const std::string joiner = "bob" + std::to_string(i++);
    const std::string code = Open(Human(creator), 100);
    const std::string tried = c.setUp(code, creator);
    EXPECT_EQ(Try(Human(joiner), tried), LobbyVerdict::Ignored);
    EXPECT_EQ(ports.Last(joiner, "FX"), (Json{{"code", tried}, {"why", c.why}}));
    EXPECT_FALSE(lobby.InMatch(joiner));
  }
}

TEST_F(PrivateTable, TheCreatorIsToldWhenTheTableEndsWithoutAMatch) {
  const std::string first = Open(Human("alice"), 100);
  // One millisecond before the end the creator has heard nothing; the next one brings the expiry
  // without anybody trying the code.
  timers.Advance(10min - 1ms);
  EXPECT_EQ(Why("alice"), "");
  timers.Advance(1ms);
  EXPECT_EQ(ports.Last("alice", "FX"), (Json{{"code", first}, {"why", "expired"}}));

  const std::string second = Open(Human("alice"), 100);
  EXPECT_NE(second, first) << "a code recently given out is not given again";
  // Opening again is not refused: the second table is cancelled first, and its creator is told so
  // with the old code.
  const std::string third = Open(Human("alice"), 1000);
  EXPECT_EQ(ports.Last("alice", "FX"), (Json{{"code", second}, {"why", "cancelled"}}))
      << "a new table replaces the open one";
  EXPECT_EQ(lobby.Leave("alice"), LobbyVerdict::Taken) << "leaving the code's screen closes the table";
  EXPECT_EQ(ports.Last("alice", "FX"), (Json{{"code", third}, {"why", "cancelled"}}));
  EXPECT_EQ(lobby.CancelTable("alice"), LobbyVerdict::Ignored) << "nothing left to cancel";
  EXPECT_TRUE(ports.escrows.empty());
  EXPECT_EQ(ports.wallet["alice"], 1000) << "no coins moved";
}

TEST_F(PrivateTable, OnlyARoomsBetOpensATableAndOnlyForWhoeverCoversIt) {
  // In turn: a bet that is no room, a negative one, text that is not a plain whole number, no bet
  // at all, and a bet wrapped in an array.
  for (const Json& data : {Json{{"coins", "250"}}, Json{{"coins", -100}}, Json{{"coins", "1e2"}}, Json::object(),
                           Json{{"coins", Json::array({100})}}}) {
    EXPECT_EQ(lobby.OpenTable(Human("alice"), data), LobbyVerdict::Ignored) << data.dump();
    EXPECT_EQ(Why("alice"), "bet");
  }
  EXPECT_EQ(lobby.OpenTable(Human("alice"), Json{{"coins", 500}}), LobbyVerdict::Taken) << "a number does too";
  ports.sent.clear();
  lobby.CancelTable("alice");

  lobby.OpenTable(Human("poor", 50), Json{{"coins", "100"}});
  EXPECT_EQ(ports.EventsTo("poor"), (std::vector<std::string>{"OUC"}));
  EXPECT_FALSE(lobby.InMatch("poor"));
}

TEST_F(PrivateTable, AFriendWhoCannotCoverTheBetIsToldAndTheCodeStaysForAnother) {
  const std::string code = Open(Human("alice"), 500);
  // One coin short of the bet. The check comes before the table is taken, so the code still works
  // for the next friend.
  EXPECT_EQ(Try(Human("bob", 499), code), LobbyVerdict::Ignored);
  EXPECT_EQ(ports.EventsTo("bob"), (std::vector<std::string>{"OUC"})) << "the room's own not-enough-wings answer";
  EXPECT_TRUE(ports.escrows.empty());
  EXPECT_EQ(Try(Human("carol"), code), LobbyVerdict::Taken);
}

TEST_F(PrivateTable, AnEscrowThatFailsPutsNobodyInAQueue) {
  const std::string code = Open(Human("alice"), 500);
  // The table is still taken below, because the creator's coins are not looked at again until the
  // store does the escrow.
  ports.wallet["alice"] = 100;  // spent since the table opened
  ASSERT_EQ(Try(Human("bob"), code), LobbyVerdict::Taken);
  timers.RunDue();
  EXPECT_EQ(ports.Last("alice", "OUC"), Json::object());
  EXPECT_EQ(ports.Last("bob", "FX"), (Json{{"code", code}, {"why", "failed"}}));
  // In a room the player who could pay would go back in line; here that would pair a friend with a
  // stranger or a robot. The minute that follows outlasts both the robot wait and the 30 s retry.
  EXPECT_FALSE(lobby.Queued("alice") || lobby.Queued("bob"));
  timers.Advance(1min);
  EXPECT_TRUE(ports.robotBets.empty());
  EXPECT_EQ(ports.wallet["bob"], 1000);
}

TEST_F(PrivateTable, GuessingIsLimitedPerSocketAndLogged) {
  const std::string code = Open(Human("alice"), 100);
  const auto mallory = Human("mallory");
  for (int i = 0; i < PrivateTables::kMaxFailedTries; ++i) {
    // The last character runs from 2 to 9 and then round again.
    EXPECT_EQ(Try(mallory, "QQQQQ" + std::to_string(2 + i % 8)), LobbyVerdict::Ignored);
    EXPECT_EQ(Why("mallory"), "unknown");
  }
  EXPECT_TRUE(ports.Logged(Level::Info, "on socket socket-mallory refused: unknown"));
  EXPECT_EQ(Try(mallory, code), LobbyVerdict::Ignored) << "past the limit even the right code is refused";
  EXPECT_EQ(Why("mallory"), "limit");
  EXPECT_EQ(Try(Human("bob"), code), LobbyVerdict::Taken) << "other sockets are not held back";

  const std::string next = Open(Human("carol"), 100);
  // The wrong guesses are now one second short of being forgotten. The try that follows is
  // refused, but it must not prolong the block, for a second later the same socket gets in.
  timers.Advance(PrivateTables::kCodeLife - 1s);
  EXPECT_EQ(Try(mallory, next), LobbyVerdict::Ignored);
  timers.Advance(1s);
  EXPECT_EQ(Why("carol"), "expired");
  // The table opened before the wait has just expired, so a new code is needed to show that the
  // block is over.
  const std::string later = Open(Human("carol"), 100);
  EXPECT_EQ(Try(mallory, later), LobbyVerdict::Taken) << "wrong tries are forgotten after ten minutes";
}

TEST_F(PrivateTable, NoTableOpensOrIsTakenDuringMaintenanceAndOpenOnesEnd) {
  const std::string code = Open(Human("alice"), 100);
  lobby.SetOpen(false);
  EXPECT_EQ(ports.Last("alice", "FX"), (Json{{"code", code}, {"why", "maintenance"}}));
  EXPECT_EQ(lobby.OpenTable(Human("carol"), Json{{"coins", "100"}}), LobbyVerdict::Ignored);
  EXPECT_EQ(Why("carol"), "maintenance");
  EXPECT_EQ(Try(Human("bob"), code), LobbyVerdict::Ignored);
  // The table behind this code has ended too, but maintenance is checked first and is the reason
  // given.
  EXPECT_EQ(Why("bob"), "maintenance");
}

TEST_F(PrivateTable, APlayerWaitingOrPlayingCannotOpenOrTakeATable) {
  const std::string code = Open(Human("alice"), 100);
  Join(Human("bob"), 100);
  EXPECT_EQ(Try(Human("bob"), code), LobbyVerdict::Ignored);
  EXPECT_EQ(Why("bob"), "busy");
  EXPECT_EQ(lobby.OpenTable(Human("bob"), Json{{"coins", "100"}}), LobbyVerdict::Ignored);
  EXPECT_EQ(Why("bob"), "busy");
  // The refusal leaves her table open, as its cancelling below shows.
  EXPECT_EQ(Try(Human("alice"), code), LobbyVerdict::Ignored);
  EXPECT_EQ(Why("alice"), "own");
  // Entering a room closes one's own table.
  Join(Human("alice"), 100);
  EXPECT_EQ(ports.Last("alice", "FX"), (Json{{"code", code}, {"why", "cancelled"}}));

  // So does taking a friend's: the code of one's own is refused after.
  const std::string carols = Open(Human("carol"), 100);
  // New players from here on, since alice has just been paired with the waiting bob.
  const std::string daves = Open(Human("dave"), 100);
  EXPECT_EQ(Try(Human("carol"), daves), LobbyVerdict::Taken);
  EXPECT_EQ(Try(Human("erin"), carols), LobbyVerdict::Ignored);
  EXPECT_EQ(Why("erin"), "cancelled");
}

}  // namespace
