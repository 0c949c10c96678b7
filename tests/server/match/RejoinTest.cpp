/*
 * Checks what a lobby does when a player's connection drops during a match and the player returns,
 * or stays away. The fixtures pick the rules; the tests call Disconnected and SignedIn on the
 * lobby, advance a simulated clock and read the messages recorded for each user. "OA" tells the
 * opponent about an absence, and "MS" hands the returning player the state of the match. Because
 * time is simulated, the order of drops, moves and advances fixes the expected numbers exactly.
 */
#include <gtest/gtest.h>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using server::LobbyVerdict;

server::MatchRules KeepSeats() {
  server::MatchRules rules;
  rules.rejoin = 30s;
  return rules;
}

// A turn lasts 10 s here, so a 30 s window spans several turns and a loss by time-outs could end
// the match before the window does. Zero switches that loss off.
server::MatchRules KeepSeatsNoTimeOutLoss() {
  server::MatchRules rules = KeepSeats();
  rules.timeOutsToLose = 0;
  return rules;
}

// Seats kept 30 s for a player whose connection drops.
class Rejoin : public LobbyTest {
 protected:
  // The default argument makes this the default constructor that gtest needs, while a derived
  // fixture can still pass other rules.
  explicit Rejoin(server::MatchRules rules = KeepSeats()) : LobbyTest(std::move(rules)) {}

  // Alice and Bob have each moved once; the first mover is to move. Gives the one who is not.
  std::string Played() {
    StartMatch();
    BothMove();
    return Mover() == "alice" ? "bob" : "alice";
  }
  std::size_t Count(const std::string& user) const { return ports.To(user).size(); }
};

TEST_F(Rejoin, ADroppedPlayerComesBackToTheWholeMatch) {
  StartMatch();
  BothMove();
  // The first mover closes S-O-S along a row and keeps the turn; the other one drops.
  const std::string mover = Mover();
  const std::string waiter = mover == "alice" ? "bob" : "alice";
  // Turns run mover, waiter, mover, so the O at 2,2 belongs to the waiter although the line it
  // sits in counts for the mover.
  ASSERT_EQ(Play("[1,2]", "S"), LobbyVerdict::Taken);
  ASSERT_EQ(Play("[2,2]", "O"), LobbyVerdict::Taken);
  ASSERT_EQ(Play("[3,2]", "S"), LobbyVerdict::Taken);
  ASSERT_EQ(Mover(), mover);
  timers.Advance(2s);

  lobby.Disconnected(waiter);
  EXPECT_EQ(ports.Last(mover, "OA"), (Json{{"_id", waiter}, {"away", true}, {"seconds", 30}}));
  EXPECT_TRUE(lobby.InMatch(waiter)) << "the seat is kept";
  const std::size_t before = Count(waiter);
  timers.Advance(3s);
  // The sixth letter: two from BothMove, three in the row, then this one. It also begins a new
  // turn, and the time left in the state is counted from here.
  ASSERT_EQ(lobby.Move(Mover(mover), Mou(FreeCell(mover), "O")), LobbyVerdict::Taken) << "play goes on";
  EXPECT_EQ(Count(waiter), before) << "nothing is sent to a seat whose socket is gone";

  timers.Advance(1s);
  lobby.SignedIn(waiter);
  EXPECT_EQ(ports.Last(mover, "OA"), (Json{{"_id", waiter}, {"away", false}, {"seconds", 0}}));
  const Json state = ports.Last(waiter, "MS");
  ASSERT_FALSE(state.is_null());
  EXPECT_EQ(state["userInfo"]["_id"], waiter);
  EXPECT_EQ(state["compInfo"]["_id"], mover);
  EXPECT_EQ(state["tos"], Mover(mover));
  EXPECT_EQ(state["coins"], 100);
  EXPECT_EQ(state["boardsize"], 7);
  EXPECT_EQ(state["phase"], "playing");
  EXPECT_EQ(state["timer"], 10);
  EXPECT_EQ(state["left"], 9.0) << "the turn that began a second ago";
  ASSERT_EQ(state["cells"].size(), 6u);
  EXPECT_EQ(state["cells"][0], (Json{{"cellIndex", {0, 0}}, {"cellType", "O"}, {"_id", mover}}));
  // Cells come in the order they were played: 0 and 1 are from BothMove, 2 to 4 are the row, so 3
  // is its middle.
  EXPECT_EQ(state["cells"][3], (Json{{"cellIndex", {2, 2}}, {"cellType", "O"}, {"_id", waiter}}));
  EXPECT_EQ(state["lines"][0], (Json{{"sosDir", {-1, 0}}, {"oCellcubeindex", {2, 2}}, {"_id", mover}}));
  // Every line of the match so far, with who made it; and both scores by seat.
  int lines = 0;
  // Counted from the mover's messages because that player stayed connected; the waiter was sent
  // none during the absence.
  for (const Sent& s : ports.To(mover)) lines += s.event == "MOUR" ? static_cast<int>(s.data["SOSDict"].size()) : 0;
  EXPECT_EQ(static_cast<int>(state["lines"].size()), lines);
  int total = 0;
  for (const Json& seat : state["seats"]) {
    total += seat["soscnt"].get<int>();
    EXPECT_EQ(seat["away"], false);
  }
  EXPECT_EQ(total, lines);
  EXPECT_EQ(state["seats"][0]["seat"], "PlayerOne");

  // The match goes on with the one who came back.
  timers.Advance(9s);
  EXPECT_EQ(ports.Last(waiter, "TST")["tos"], ports.Last(mover, "TST")["tos"]) << "turns reach the one who came back";
  EXPECT_TRUE(lobby.InMatch(waiter));
}

// The same, where running out of time never loses: only the window decides.
class RejoinWindow : public Rejoin {
 protected:
  RejoinWindow() : Rejoin(KeepSeatsNoTimeOutLoss()) {}
};

TEST_F(RejoinWindow, PastTheTimeTheDroppedPlayerLosesAsToday) {
  const std::string waiter = Played();
  const std::string other = waiter == "alice" ? "bob" : "alice";
  const std::int64_t total = ports.Total();
  timers.Advance(1s);
  lobby.Disconnected(waiter);
  // Both sides of the limit are tested: at 29.999 s after the drop there is no result yet, and one
  // more millisecond brings it.
  timers.Advance(30s - 1ms);
  timers.RunDue();
  EXPECT_TRUE(ports.Last(other, "RST").is_null());
  EXPECT_FALSE(ports.Last(other, "TSTO").is_null()) << "the clock ran on meanwhile";
  timers.Advance(1ms);
  timers.RunDue();
  const Json rst = ports.Last(other, "RST");
  ASSERT_FALSE(rst.is_null());
  EXPECT_EQ(rst["type"], "disconnect");
  EXPECT_EQ(rst["win"]["_id"], other);
  EXPECT_FALSE(lobby.InMatch(waiter));
  lobby.SignedIn(waiter);
  EXPECT_TRUE(ports.Last(waiter, "MS").is_null()) << "no match to come back to";
  EXPECT_EQ(ports.Total(), total) << "no coin made or lost";
  EXPECT_EQ(ports.escrowHeld, 0);
}

TEST_F(Rejoin, TheTurnClockRunsOnAndTimeOutsCountDuringTheAbsence) {
  StartMatch();
  BothMove();
  const std::string mover = Mover();
  const std::string other = mover == "alice" ? "bob" : "alice";
  // The other player moves at once on every turn; the absent mover times out twice in a row.
  lobby.Disconnected(mover);
  // Two turns of 10 s come to 20 s, still inside the 30 s window, so the loss has to be "time_out"
  // and not "disconnect".
  timers.Advance(rules_.turn);
  EXPECT_EQ(ports.Last(other, "TSTO"), (Json{{"tos", mover}}));
  ASSERT_EQ(lobby.Move(other, Mou(FreeCell(other), "O")), LobbyVerdict::Taken);
  timers.Advance(rules_.turn);
  timers.RunDue();
  const Json rst = ports.Last(other, "RST");
  ASSERT_FALSE(rst.is_null()) << "waiting out the opponent gains nothing";
  EXPECT_EQ(rst["type"], "time_out");
  EXPECT_EQ(rst["win"]["_id"], other);
  EXPECT_TRUE(ports.Last(mover, "RST").is_null()) << "the absent player is not connected to be told";
}

TEST_F(Rejoin, ADropDuringTheLeadInKeepsTheSeatAndTheClockToo) {
  Join(Human("alice"), 100);
  Join(Human("bob"), 100);
  timers.RunDue();
  lobby.Disconnected("alice");
  // The lead-in and its slack last 6 s: two pass here, and the four advanced at the end of the
  // test reach the first turn.
  timers.Advance(2s);
  lobby.SignedIn("alice");
  const Json state = ports.Last("alice", "MS");
  ASSERT_FALSE(state.is_null());
  EXPECT_EQ(state["phase"], "leadin");
  EXPECT_EQ(state["left"], 4.0) << "the lead-in and its slack, less the two seconds away";
  EXPECT_TRUE(state["cells"].empty());
  timers.Advance(4s);
  EXPECT_FALSE(ports.Last("alice", "TST").is_null());
}

TEST_F(Rejoin, ASignInFromAnotherSocketDuringAMatchAlsoGetsTheState) {
  StartMatch();
  lobby.SignedIn("alice");
  EXPECT_FALSE(ports.Last("alice", "MS").is_null());
  EXPECT_TRUE(ports.Last("bob", "OA").is_null()) << "alice was never away";
}

// Without a window a drop loses at once, as it always did.
using NoRejoin = LobbyTest;

TEST_F(NoRejoin, ADropLosesTheMatchAtOnce) {
  StartMatch();
  BothMove();
  lobby.Disconnected("alice");
  // The result is sent only after the settlement is answered, and that needs the due timers to
  // run.
  timers.RunDue();
  EXPECT_EQ(ports.Last("bob", "RST")["type"], "disconnect");
  EXPECT_TRUE(ports.Last("bob", "OA").is_null());
}

}  // namespace
