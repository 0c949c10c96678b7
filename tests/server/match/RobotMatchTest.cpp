/*
 * Plays whole matches between a simulated human and a robot, once for each robot strength. The
 * human knows the board only from the messages sent to it: each pass reads the new ones, then
 * either moves or lets a little time go by. The messages also give the robot's pauses and the
 * running scores, which at the end are checked against the result, the wallets and the timers.
 */
#include <gtest/gtest.h>

#include <random>

#include "rules/Board.hpp"
#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using server::LobbyVerdict;

server::MatchRules WithRobots(server::RobotStrength strength) {
  server::MatchRules rules;
  rules.robotStrength = strength;
  return rules;
}

// TEST_F needs a fixture with a default constructor, so each derived class fixes one strength and
// shares PlayToTheEnd.
class RobotMatch : public LobbyTest {
 protected:
  explicit RobotMatch(server::RobotStrength strength) : LobbyTest(WithRobots(strength)) {}
  void PlayToTheEnd();
};

class HardRobotMatch : public RobotMatch {
 protected:
  HardRobotMatch() : RobotMatch(server::RobotStrength::Hard) {}
};

class NormalRobotMatch : public RobotMatch {
 protected:
  NormalRobotMatch() : RobotMatch(server::RobotStrength::Normal) {}
};

class WeakRobotMatch : public RobotMatch {
 protected:
  WeakRobotMatch() : RobotMatch(server::RobotStrength::Weak) {}
};

TEST_F(HardRobotMatch, IsPlayedToItsEnd) { PlayToTheEnd(); }
TEST_F(NormalRobotMatch, IsPlayedToItsEnd) { PlayToTheEnd(); }
TEST_F(WeakRobotMatch, IsPlayedToItsEnd) { PlayToTheEnd(); }

// A human who plays a random empty cell 1 s into each turn, against a robot, to the end.
void RobotMatch::PlayToTheEnd() {
  Join(Human("a"), 100);
  timers.Advance(10s);
  timers.RunDue();
  ASSERT_TRUE(lobby.InMatch("a"));
  const std::int64_t total = ports.Total();
  timers.Advance(rules_.leadIn + rules_.leadInSlack);

  // The fixed seed makes the human's choices repeat from run to run.
  std::mt19937 random(1);
  rules::Board board;  // the human's view, from the results
  std::size_t seen = 0;
  std::int64_t robotTurnAt = -1;
  int robotMoves = 0, humanMoves = 0;
  std::map<std::string, int> totals;
  const auto start = timers.Now();
  auto now = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(timers.Now() - start).count(); };
  bool myTurn = false;
  // Goes on from the first unread message. Clearing myTurn first means the human moves only when a
  // "TST" read in this pass gives the turn, so one announcement never leads to two moves.
  auto read = [&] {
    myTurn = false;
    for (; seen < ports.sent.size(); ++seen) {
      const Sent& s = ports.sent[seen];
      if (s.user != "a") continue;
      if (s.event == "TST") {
        myTurn = s.data["tos"] == "a";
        robotTurnAt = myTurn ? -1 : now();
      } else if (s.event == "MOUR") {
        const rules::CellIndex cell{s.data["cellIndex"][0], s.data["cellIndex"][1]};
        ASSERT_TRUE(board.IsEmpty(cell)) << s.data.dump();
        // The seat is always PlayerOne because this board serves only to tell which cells are
        // taken; scores come from "soscnt".
        board.Place(cell, s.data["cellType"] == "S" ? rules::Letter::S : rules::Letter::O, rules::Seat::PlayerOne);
        totals[s.data["tos"]] = s.data["soscnt"];
        if (s.data["tos"] == "robot-7") {
          ++robotMoves;
          ASSERT_GE(now() - robotTurnAt, 1500) << "a robot pauses like a human";
          ASSERT_LE(now() - robotTurnAt, 4000);
        }
      }
    }
  };
  // The limit only stops a match that hangs: 49 moves of at most 4 s in steps of 100 ms take 1960
  // steps.
  for (int step = 0; step < 5000 && ports.Last("a", "RST").is_null(); ++step) {
    read();
    if (myTurn) {
      timers.Advance(1s);
      const auto empty = board.EmptyCells();
      const auto cell = empty[std::uniform_int_distribution<std::size_t>(0, empty.size() - 1)(random)];
      const std::string text = "[" + std::to_string(cell.x) + "," + std::to_string(cell.y) + "]";
      ASSERT_EQ(lobby.Move("a", Mou(text, random() % 2 ? "S" : "O")), LobbyVerdict::Taken);
      ++humanMoves;
    } else {
      // Both pause limits are multiples of this step, so reading late does not break them: a move
      // after 3950 ms is seen at 4000.
      timers.Advance(100ms);
    }
  }
  // The last move and the result can arrive in the same step, which ends the loop before that move
  // is read.
  read();
  const Json rst = ports.Last("a", "RST");
  ASSERT_FALSE(rst.is_null()) << "the match ended";
  EXPECT_TRUE(board.Full());
  EXPECT_EQ(robotMoves + humanMoves, 49);
  EXPECT_GT(robotMoves, 0);
  EXPECT_EQ(lobby.Stats().timeOuts, 0u) << "neither side ran out of time";
  const int human = totals["a"], robot = totals["robot-7"];
  if (human == robot) {
    EXPECT_EQ(rst["type"], "tie");
  } else {
    EXPECT_EQ(rst["type"], "win");
    EXPECT_EQ(rst["win"]["_id"], human > robot ? "a" : "robot-7");
    EXPECT_EQ(rst["win"]["soscnt"], std::max(human, robot));
    EXPECT_EQ(rst["lose"]["soscnt"], std::min(human, robot));
    EXPECT_EQ(rst["wincoins"], 180);
  }
  timers.RunDue();
  EXPECT_EQ(ports.Total(), total);
  // From 1000 coins the bet of 100 is taken: a win pays 180 and gives 1080, a tie returns the bet,
  // a loss leaves 900.
  EXPECT_EQ(ports.wallet["a"], human > robot ? 1080 : human == robot ? 1000 : 900);
  EXPECT_EQ(lobby.RunningMatches(), 0u);
  EXPECT_EQ(timers.Pending(), 0u) << "nothing of the match is left on the clock";
}

}  // namespace
