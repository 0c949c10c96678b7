/*
 * Plays whole matches through the lobby and checks the referee's side: whose turn it is, what a
 * move scores, and how a match ends. After the lead-in GSTO and the first TST open play; an
 * accepted move is sent to both players as MOUR, and unless it ends the match a TST follows,
 * naming the same player after a line and the other one otherwise. A turn that runs out gives TSTO
 * and passes on, and two in a row by one player lose. RST closes a match and the settlement moves
 * the coins: to the winner, or back to both on a tie or when either has not moved yet.
 */
#include <gtest/gtest.h>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using server::LobbyVerdict;

using Referee = LobbyTest;

// Works only for the pair alice and bob: any other name gives "alice". Tests that number their
// players work out the opponent themselves.
std::string Other(const std::string& user) { return user == "alice" ? "bob" : "alice"; }

TEST_F(Referee, TheFirstTurnStartsOnlyAfterTheClientsLeadIn) {
  Join(Human("alice"), 100);
  Join(Human("bob"), 100);
  timers.RunDue();
  const std::string first = ports.Last("alice", "PD")["tos"];
  EXPECT_EQ(lobby.Move(Other(first), Mou("[3,3]", "S")), LobbyVerdict::Ignored) << "not the first mover";
  // The lead-in of 5500 ms and the slack of 500 ms make 6000 ms, so play must open with the next
  // millisecond.
  timers.Advance(5999ms);  // the lead-in and a little more for the way
  EXPECT_EQ(ports.EventsTo("alice"), (std::vector<std::string>{"WRR", "PD", "GST"}));
  timers.Advance(1ms);
  for (const char* user : {"alice", "bob"}) {
    EXPECT_EQ(ports.EventsTo(user), (std::vector<std::string>{"WRR", "PD", "GST", "GSTO", "TST"})) << user;
    EXPECT_EQ(ports.Last(user, "TST"), (Json{{"tos", first}, {"timer", 10}})) << user;
  }
}

TEST_F(Referee, ScoresEachMoveWithTheRulesAndKeepsTheTurnAfterALine) {
  struct Put {
    const char* cell;
    const char* letter;
  };
  struct Case {
    const char* name;
    std::vector<Put> before;  // no line among them
    Put move;
    const char* lines;  // "SOSDict"
  };
  // A cell is [column, row], and sosDir is the step from the cell just played along the line. An S
  // at [3,1] closing over the O at [2,1] gives [-1,0]; an O that completes a line is itself the
  // middle, so its own cell is named. One move can make several lines, and the order in which they
  // are listed is compared too.
  const Case cases[] = {
      {"S closes S-O-S along a row", {{"[1,1]", "S"}, {"[2,1]", "O"}}, {"[3,1]", "S"},
       R"([{"sosDir":[-1,0],"oCellcubeindex":[2,1]}])"},
      {"O between two pairs of S on both diagonals",
       {{"[1,1]", "S"}, {"[3,3]", "S"}, {"[1,3]", "S"}, {"[3,1]", "S"}}, {"[2,2]", "O"},
       R"([{"sosDir":[1,1],"oCellcubeindex":[2,2]},{"sosDir":[-1,1],"oCellcubeindex":[2,2]}])"},
      {"S closing lines on both sides", {{"[0,0]", "S"}, {"[1,0]", "O"}, {"[3,0]", "O"}, {"[4,0]", "S"}},
       {"[2,0]", "S"},
       R"([{"sosDir":[1,0],"oCellcubeindex":[3,0]},{"sosDir":[-1,0],"oCellcubeindex":[1,0]}])"},
      {"S down a column", {{"[6,6]", "S"}, {"[6,5]", "O"}}, {"[6,4]", "S"},
       R"([{"sosDir":[0,1],"oCellcubeindex":[6,5]}])"},
      {"O next to an S with nothing beyond", {{"[3,3]", "S"}}, {"[3,4]", "O"}, "[]"},
      {"O between S and O", {{"[3,3]", "S"}, {"[3,5]", "O"}}, {"[3,4]", "O"}, "[]"},
      {"a line through the corner", {{"[0,6]", "S"}, {"[1,5]", "O"}}, {"[2,4]", "S"},
       R"([{"sosDir":[-1,1],"oCellcubeindex":[1,5]}])"},
  };
  int match = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The matches of earlier rows are never finished, so their players are still seated and each
    // row needs new ones.
    const std::string a = "alice" + std::to_string(match);
    const std::string b = "bob" + std::to_string(match);
    ++match;
    StartMatch(a, b);
    // The turn is read from what the client was last told, not from inside the lobby.
    auto mover = [&] { return ports.Last(a, "TST")["tos"].get<std::string>(); };
    for (const Put& put : c.before) {
      const std::string who = mover();
      ASSERT_EQ(lobby.Move(who, Mou(put.cell, put.letter)), LobbyVerdict::Taken) << put.cell;
      ASSERT_EQ(ports.Last(a, "MOUR")["SOSDict"], Json::array()) << "set-up moves make no line";
      // The set-up moves alternate, so the move under test may fall to either player; who makes it
      // is looked up each time.
      ASSERT_NE(mover(), who) << "a move without a line passes the turn";
    }
    const std::string who = mover();
    const std::size_t sentBefore = ports.sent.size();
    ASSERT_EQ(lobby.Move(who, Mou(c.move.cell, c.move.letter)), LobbyVerdict::Taken);
    const Json lines = Json::parse(c.lines);
    const Json mour = ports.Last(a, "MOUR");
    EXPECT_EQ(mour["SOSDict"], lines);
    EXPECT_EQ(mour["cellIndex"], Json::parse(c.move.cell));
    EXPECT_EQ(mour["cellType"], c.move.letter);
    EXPECT_EQ(mour["issosoccure"], !lines.empty());
    // The count is the mover's total for the match. It equals the lines of this one move only
    // because nothing was scored before it.
    EXPECT_EQ(mour["soscnt"], static_cast<int>(lines.size())) << "the set-up scored nothing";
    EXPECT_EQ(mour["tos"], who);
    // To both, the move's result before the next turn; a line keeps the turn.
    std::vector<std::string> order;
    for (std::size_t i = sentBefore; i < ports.sent.size(); ++i) order.push_back(ports.sent[i].user + ":" + ports.sent[i].event);
    EXPECT_EQ(order, (std::vector<std::string>{a + ":MOUR", b + ":MOUR", a + ":TST", b + ":TST"}));
    EXPECT_EQ(ports.Last(b, "MOUR"), mour);
    // With lines the same player is named again; with none, as for the O next to a lone S, the
    // turn goes to the opponent.
    EXPECT_EQ(mover(), lines.empty() ? (who == a ? b : a) : who);
  }
}

// Totals are kept per player, and MOUR carries the mover's. The second player scores at [1,0] and
// stays on, then passes with [4,5]; the first scores at [6,5], stays on, and passes with [0,1].
// The S at [0,2] then brings the second player to 2 while the first stays at 1.
TEST_F(Referee, TheMoverTotalAddsUpOverTheMatch) {
  StartMatch();
  const std::string first = Mover();
  Play("[0,0]", "S");
  Play("[5,5]", "O");  // the second player
  Play("[2,0]", "S");  // the first player again
  ASSERT_EQ(Mover(), Other(first));
  Play("[1,0]", "O");  // S-O-S for the second player
  EXPECT_EQ(ports.Last("alice", "MOUR")["soscnt"], 1);
  Play("[4,5]", "S");  // the second player again, no line
  Play("[6,5]", "S");  // O at [5,5] between two S: the first player's
  // Comparing the text pins the order of the keys as well as their values.
  EXPECT_EQ(ports.Last("alice", "MOUR").dump(),
            R"({"cellIndex":[6,5],"cellType":"S","issosoccure":true,"SOSDict":[{"sosDir":[-1,0],)"
            R"("oCellcubeindex":[5,5]}],"soscnt":1,"tos":")" + first + R"("})");
  Play("[0,1]", "O");
  EXPECT_EQ(ports.Last("alice", "MOUR")["soscnt"], 1) << "the first player's total";
  Play("[0,2]", "S");  // S-O-S down column 0 for the second player
  EXPECT_EQ(ports.Last("alice", "MOUR")["soscnt"], 2);
  EXPECT_EQ(ports.Last("alice", "MOUR")["tos"], Other(first));
}

TEST_F(Referee, MovesOutOfTurnOrOffTheRulesAreIgnoredAndCounted) {
  StartMatch();
  const std::string mover = Mover();
  // This one move sets up two of the rows below: it fills [3,3], and it hands the turn on, so its
  // player is now out of turn.
  ASSERT_EQ(Play("[3,3]", "S"), LobbyVerdict::Taken);
  const std::string next = Mover();
  ASSERT_NE(next, mover);
  struct Case {
    const char* name;
    std::string user;
    Json data;
  };
  // Apart from the first and the last, the rows are sent by the player whose turn it is, so the
  // turn cannot be what refuses them. The second number of a cell grows upwards, which is why a
  // row of -1 lies below the board.
  const Case cases[] = {
      {"the other player", mover, Mou("[0,0]", "S")},
      {"a filled cell", next, Mou("[3,3]", "O")},
      {"off the board to the right", next, Mou("[7,0]", "S")},
      {"off the board below", next, Mou("[2,-1]", "S")},
      {"a letter that is not S or O", next, Mou("[0,0]", "X")},
      {"the cell as an array", next, Json{{"cellIndex", Json::array({0, 0})}, {"cellType", "S"}}},
      {"no payload object", next, Json::array({""})},
      {"someone in no match", "carol", Mou("[0,0]", "S")},
  };
  const std::size_t sentBefore = ports.sent.size();
  // Taken after the set-up, so the difference counts the rows alone.
  const auto ignoredBefore = lobby.Stats().movesIgnored;
  for (const Case& c : cases) {
    EXPECT_EQ(lobby.Move(c.user, c.data), LobbyVerdict::Ignored) << c.name;
  }
  EXPECT_EQ(ports.sent.size(), sentBefore) << "nothing is answered";
  EXPECT_EQ(lobby.Stats().movesIgnored - ignoredBefore, std::size(cases));
  EXPECT_GE(lobby.Stats().requestsIgnored, std::size(cases));
  EXPECT_EQ(Mover(), next);
  // None of the refusals cost the mover its turn or filled [0,0], the cell several of them named.
  EXPECT_EQ(lobby.Move(next, Mou("[0,0]", "O")), LobbyVerdict::Taken) << "the mover still may move";
  EXPECT_TRUE(ports.Logged(server::MatchPorts::LogLevel::Debug, "not the mover"));
}

TEST_F(Referee, ATurnThatRunsOutPassesToTheOther) {
  StartMatch();
  const std::string first = Mover();
  const std::size_t sentBefore = ports.sent.size();
  timers.Advance(9999ms);
  EXPECT_EQ(ports.sent.size(), sentBefore);
  timers.Advance(1ms);
  std::vector<std::string> order;
  for (std::size_t i = sentBefore; i < ports.sent.size(); ++i) order.push_back(ports.sent[i].user + ":" + ports.sent[i].event);
  // TSTO names the player whose time ran out, and the TST after it names the opponent; both
  // players get the first before either gets the second.
  EXPECT_EQ(order, (std::vector<std::string>{"alice:TSTO", "bob:TSTO", "alice:TST", "bob:TST"}));
  EXPECT_EQ(ports.Last("bob", "TSTO"), (Json{{"tos", first}}));
  EXPECT_EQ(Mover(), Other(first));
  EXPECT_EQ(lobby.Move(first, Mou("[0,0]", "S")), LobbyVerdict::Ignored) << "a late move is too late";
  EXPECT_EQ(lobby.Stats().timeOuts, 1u);
}

TEST_F(Referee, TwoTimeOutsInARowByOnePlayerLoseTheMatch) {
  StartMatch();
  const std::string sleeper = Mover();
  const std::string other = Other(sleeper);
  // Both must have moved, or the end would void the match instead of giving it a winner.
  BothMove();
  timers.Advance(10s);  // sleeper's first time-out
  // A move by the opponent between the two time-outs does not break the row: time-outs are counted
  // per player, over that player's own turns.
  Play("[3,3]", "O");   // other moves, no line
  ASSERT_EQ(Mover(), sleeper);
  timers.Advance(10s);  // second in a row
  // The 180 coins are the pot of 200 less the 10% rake. Both players get the same object, with the
  // winner and the loser each named in it.
  const Json expected = Json::parse(R"({"win":{"_id":")" + other + R"(","un":"Name )" + other +
                                    R"(","pp":"3","soscnt":0},"lose":{"_id":")" + sleeper + R"(","un":"Name )" +
                                    sleeper + R"(","pp":"3","soscnt":0},"wincoins":180,"type":"time_out"})");
  EXPECT_EQ(ports.Last(other, "RST"), expected);
  EXPECT_EQ(ports.Last(sleeper, "RST"), expected) << "the loser is still connected and is told";
  EXPECT_FALSE(lobby.InMatch(sleeper));
  EXPECT_EQ(ports.settlements.back().reason, "time_out");
  timers.Advance(1min);
  EXPECT_EQ(ports.EventsTo(other).back(), "RST") << "nothing after the end";
}

// Sleeper's count goes to 1, back to 0 with the move at [6,6], to 1 again, and to 2 only at the
// last time-out. The opponent's single time-out in between is counted apart and does not add to
// it.
TEST_F(Referee, AMoveBetweenTimeOutsStartsTheCountAgain) {
  StartMatch();
  const std::string sleeper = Mover();
  timers.Advance(10s);  // time-out
  Play("[0,0]", "S");   // other
  Play("[6,6]", "S");   // sleeper moves this time
  Play("[3,3]", "S");   // other
  timers.Advance(10s);  // sleeper times out once more: the first of a new row
  EXPECT_EQ(ports.Last(sleeper, "RST"), nullptr);
  EXPECT_EQ(Mover(), Other(sleeper));
  timers.Advance(10s);  // the other's first
  timers.Advance(10s);  // sleeper's second in a row
  EXPECT_EQ(ports.Last(sleeper, "RST")["lose"]["_id"], sleeper);
}

TEST_F(Referee, LeavingForfeitsAndTheLeaverIsToldNothing) {
  StartMatch();
  BothMove();
  // The count before leaving is the mark: neither the leaving nor the settlement may send the
  // leaver anything more.
  const std::size_t toAlice = ports.To("alice").size();
  EXPECT_EQ(lobby.Leave("alice"), LobbyVerdict::Taken);
  timers.RunDue();
  EXPECT_EQ(ports.To("alice").size(), toAlice);
  const Json rst = ports.Last("bob", "RST");
  EXPECT_EQ(rst["win"]["_id"], "bob");
  EXPECT_EQ(rst["lose"]["_id"], "alice");
  // The client is told "disconnect" even for a player who left on purpose; only the settlement
  // keeps the two apart, with "left" as its reason.
  EXPECT_EQ(rst["type"], "disconnect");
  EXPECT_EQ(rst["wincoins"], 180);
  EXPECT_EQ(ports.settlements.back().reason, "left");
  EXPECT_EQ(lobby.Move("bob", Mou("[1,1]", "S")), LobbyVerdict::Ignored);
  EXPECT_EQ(lobby.Leave("alice"), LobbyVerdict::Ignored);
  EXPECT_EQ(lobby.RunningMatches(), 0u);
}

// A match that ends before both players have moved counts for nothing: both bets back, no win
// or loss, and the one still there is told so with the draw result (nothing won, nothing lost).
TEST_F(Referee, AMatchEndedBeforeBothPlayersMovedIsVoid) {
  struct Case {
    const char* name;
    int movesFirst;  // moves made before the end: 0 (lead-in), 1 (only the first mover)
    bool leave;      // "BL" rather than a dropped socket
    bool byMover;    // the first mover ends it
  };
  // The last two rows share the same state, one move made, and differ in who goes: the player who
  // has not moved yet, or the one who has. Neither way may produce a winner.
  const Case cases[] = {
      {"a disconnect during the lead-in", 0, false, false},
      {"leaving during the lead-in", 0, true, true},
      {"leaving after the first move", 1, true, false},
      {"the first mover disconnects after its move", 1, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = "a" + std::to_string(n);
    const std::string b = "b" + std::to_string(n);
    ++n;
    Join(Human(a), 100);
    Join(Human(b), 100);
    timers.RunDue();
    const std::string first = ports.Last(a, "PD")["tos"];
    const std::string second = first == a ? b : a;
    if (c.movesFirst == 0) {
      // Two seconds is well inside the 6 s before play opens.
      timers.Advance(2s);
    } else {
      timers.Advance(rules_.leadIn + rules_.leadInSlack);
      ASSERT_EQ(lobby.Move(first, Mou("[3,3]", "S")), LobbyVerdict::Taken);
    }
    // Only the stayer gets an RST, so the checks below go by these two roles and not by seat.
    const std::string ender = c.byMover ? first : second;
    const std::string stayer = c.byMover ? second : first;
    if (c.leave) {
      lobby.Leave(ender);
    } else {
      lobby.Disconnected(ender);
    }
    timers.RunDue();
    const server::Settlement& settled = ports.settlements.back();
    EXPECT_EQ(settled.kind, server::SettlementKind::Void);
    EXPECT_EQ(ports.wallet[a], 1000) << "both bets back";
    EXPECT_EQ(ports.wallet[b], 1000);
    const Json rst = ports.Last(stayer, "RST");
    EXPECT_EQ(rst["type"], "tie");
    EXPECT_EQ(rst["wincoins"], 0);
    EXPECT_EQ(ports.Last(ender, "RST"), nullptr) << "the one who left is told nothing";
    // Enough for the rest of the lead-in and a full turn, so a timer that survived the end would
    // add an event after the RST.
    timers.Advance(20s);
    EXPECT_EQ(ports.EventsTo(stayer).back(), "RST") << "no turn starts after the end";
    EXPECT_FALSE(lobby.InMatch(a));
  }
  EXPECT_EQ(lobby.Stats().matchesVoidedUnplayed, 4u);
}

// The first mover may tap as soon as its board opens, which can be inside the lead-in here: the
// move is kept and played as play begins, before any "TST", so neither board misses it.
TEST_F(Referee, TheFirstMoversMoveDuringTheLeadInIsPlayedWhenPlayBegins) {
  Join(Human("alice"), 100);
  Join(Human("bob"), 100);
  timers.RunDue();
  const std::string first = ports.Last("alice", "PD")["tos"];
  const std::string second = Other(first);
  // That is 5600 ms of the 6000, leaving 400 ms in which a move is held back.
  timers.Advance(rules_.leadIn + 100ms);  // the mover's board is open, the server's slack not over
  // An early move is checked when it arrives. A bad one is refused there and does not use up the
  // one place for a waiting move, which the next line still gets.
  EXPECT_EQ(lobby.Move(first, Mou("[7,7]", "S")), LobbyVerdict::Ignored) << "off the board";
  EXPECT_EQ(lobby.Move(first, Mou("[3,3]", "S")), LobbyVerdict::Taken);
  EXPECT_EQ(lobby.Move(first, Mou("[4,4]", "S")), LobbyVerdict::Ignored) << "one move waits, not two";
  EXPECT_EQ(lobby.Move(second, Mou("[4,4]", "S")), LobbyVerdict::Ignored);
  EXPECT_EQ(ports.EventsTo(second), (std::vector<std::string>{"WRR", "PD", "GST"})) << "held until play begins";
  timers.Advance(rules_.leadInSlack - 100ms);
  for (const std::string& user : {first, second}) {
    EXPECT_EQ(ports.EventsTo(user), (std::vector<std::string>{"WRR", "PD", "GST", "GSTO", "MOUR", "TST"})) << user;
    EXPECT_EQ(ports.Last(user, "MOUR")["cellIndex"], (Json{3, 3}));
    EXPECT_EQ(ports.Last(user, "MOUR")["tos"], first);
    EXPECT_EQ(ports.Last(user, "TST")["tos"], second) << "the move made no line: the turn passes";
  }
  // This O at [2,3] and the S at [1,3] complete row 3 with the held S at [3,3], which proves that
  // the early move is really on the board.
  EXPECT_EQ(lobby.Move(second, Mou("[2,3]", "O")), LobbyVerdict::Taken);
  EXPECT_EQ(lobby.Move(first, Mou("[1,3]", "S")), LobbyVerdict::Taken);
  EXPECT_EQ(ports.Last(second, "MOUR")["soscnt"], 1) << "the early S counts in the line it closes";
}

// A 3 x 3 board fills up in nine moves.
server::MatchRules SmallBoard() {
  server::MatchRules rules;
  // The other rules keep their defaults, so the bets, the rake and the turn length are as in the
  // other tests.
  rules.boardSide = 3;
  return rules;
}

class FullBoard : public LobbyTest {
 protected:
  FullBoard() : LobbyTest(SmallBoard()) {}
};

TEST_F(FullBoard, MorePointsWinAndEqualPointsTie) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> moves;
    const char* type;
    bool firstWins;
  };
  // Without a line the turns alternate strictly, so the first mover makes moves 1, 3, 5, 7 and 9.
  // In the first row the ninth is the O at [1,0] between two S, worth the only point; in the
  // second there is no S on the board at all.
  const Case cases[] = {
      // No line until the ninth move, by the first mover: O between [0,0] and [2,0].
      {"one line wins", {{"[0,0]", "S"}, {"[2,0]", "S"}, {"[0,1]", "O"}, {"[1,1]", "O"}, {"[2,1]", "O"},
                         {"[0,2]", "O"}, {"[1,2]", "O"}, {"[2,2]", "O"}, {"[1,0]", "O"}},
       "win", true},
      {"no line ties", {{"[0,0]", "O"}, {"[1,0]", "O"}, {"[2,0]", "O"}, {"[0,1]", "O"}, {"[1,1]", "O"},
                        {"[2,1]", "O"}, {"[0,2]", "O"}, {"[1,2]", "O"}, {"[2,2]", "O"}},
       "tie", false},
  };
  int match = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = "a" + std::to_string(match);
    const std::string b = "b" + std::to_string(match);
    ++match;
    StartMatch(a, b);
    const std::string first = ports.Last(a, "TST")["tos"];
    const std::string second = first == a ? b : a;
    for (const auto& [cell, letter] : c.moves) {
      // Checked before each move, so a match that ended early fails at the cell where it happened.
      // The mover is then taken from the last TST.
      ASSERT_EQ(ports.Last(a, "RST"), nullptr) << "over before " << cell;
      ASSERT_EQ(lobby.Move(ports.Last(a, "TST")["tos"], Mou(cell, letter)), LobbyVerdict::Taken) << cell;
    }
    timers.RunDue();
    const Json rst = ports.Last(a, "RST");
    ASSERT_FALSE(rst.is_null());
    EXPECT_EQ(ports.Last(b, "RST"), rst);
    EXPECT_EQ(ports.EventsTo(a).back(), "RST");
    EXPECT_EQ(*(ports.EventsTo(a).end() - 2), "MOUR") << "the last move is shown before the result";
    EXPECT_EQ(rst["type"], c.type);
    if (c.firstWins) {
      EXPECT_EQ(rst["win"], (Json{{"_id", first}, {"un", "Name " + first}, {"pp", "3"}, {"soscnt", 1}}));
      EXPECT_EQ(rst["lose"]["_id"], second);
      EXPECT_EQ(rst["wincoins"], 180);
      // The winner ends with 1080 and the loser with 900, together 1980: the missing 20 are the
      // rake.
      EXPECT_EQ(ports.wallet[first], 1000 - 100 + 180);
      EXPECT_EQ(ports.wallet[second], 900);
    } else {
      EXPECT_EQ(rst["wincoins"], 0);
      EXPECT_EQ(ports.settlements.back().kind, server::SettlementKind::Tie);
      EXPECT_EQ(ports.wallet[a], 1000) << "a tie gives both bets back";
      EXPECT_EQ(ports.wallet[b], 1000);
    }
    EXPECT_FALSE(lobby.InMatch(a));
  }
}

}  // namespace
