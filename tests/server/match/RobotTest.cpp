/*
 * Tests the robot on its own, without a lobby: which move it chooses at each strength, how long it
 * pauses, and how a turn is started and cancelled. Choose is called directly on prepared boards,
 * while TakeTurn runs on simulated timers and reports its move through a callback. The seeds are
 * fixed, so checks on random behaviour give the same answer on each run; they use many samples and
 * wide limits.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "rules/Board.hpp"
#include "rules/ComputerOpponent.hpp"
#include "rules/LineSearch.hpp"
#include "server/match/Robot.hpp"
#include "server/match/SimulatedTimers.hpp"

namespace {

using namespace std::chrono_literals;
using rules::Board;
using rules::CellIndex;
using rules::Letter;
using rules::Seat;
using server::MatchRules;
using server::Robot;
using server::RobotStrength;

// An O at 1,0 closes S-O-S along the row, so a robot looking for a point has one clear answer: 0,0
// and 2,0 already hold the S on each side.
Board Completable() {
  Board board;
  board.Place({0, 0}, Letter::S, Seat::PlayerOne);
  board.Place({2, 0}, Letter::S, Seat::PlayerTwo);
  return board;
}

// True when some letter in some empty cell of `board` would complete a line.
bool OffersALine(const Board& board) {
  for (const CellIndex cell : board.EmptyCells()) {
    for (const Letter letter : {Letter::S, Letter::O}) {
      // Each trial works on a copy, so letters do not pile up, and only lines through the cell
      // just filled are looked for.
      Board next = board;
      next.Place(cell, letter, Seat::PlayerTwo);
      if (!rules::FindLines(next, cell).Empty()) return true;
    }
  }
  return false;
}

// The house's robots play the stronger computer unless the config says otherwise: on a board
// with safe letters left it completes what it can and never leaves a line for the player.
TEST(Robot, HardStrengthIsTheDefaultAndGivesNoLineAway) {
  EXPECT_EQ(MatchRules{}.robotStrength, RobotStrength::Hard);
  server::SimulatedTimers timers;
  Board spread;
  // No two letters here are one step short of a line, but a careless one gives a point away: O at
  // 1,0 beside the S at 0,0 lets the opponent close with S at 2,0.
  spread.Place({0, 0}, Letter::S, Seat::PlayerOne);
  spread.Place({3, 0}, Letter::S, Seat::PlayerOne);
  spread.Place({6, 6}, Letter::S, Seat::PlayerOne);
  spread.Place({3, 3}, Letter::O, Seat::PlayerOne);
  ASSERT_FALSE(OffersALine(spread));
  int normalGifts = 0;
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    Robot hard(MatchRules{}, timers, seed);
    EXPECT_EQ(hard.Choose(Completable()), (rules::ComputerMove{{1, 0}, Letter::O})) << "it takes the point";
    const auto move = hard.Choose(spread);
    ASSERT_TRUE(move);
    Board after = spread;
    after.Place(move->cell, move->letter, Seat::PlayerTwo);
    EXPECT_FALSE(OffersALine(after)) << "seed " << seed << ": a line left at " << move->cell.x << "," << move->cell.y;

    MatchRules normalRules;
    normalRules.robotStrength = RobotStrength::Normal;
    Robot normal(normalRules, timers, seed);
    const auto plain = normal.Choose(spread);
    Board plainAfter = spread;
    plainAfter.Place(plain->cell, plain->letter, Seat::PlayerTwo);
    // Counts how often the normal robot leaves a line on the same board. Without at least one, the
    // hard robot's clean record would prove nothing about its strength.
    normalGifts += OffersALine(plainAfter) ? 1 : 0;
  }
  EXPECT_GT(normalGifts, 0) << "the board tells the two apart";
}

TEST(Robot, NormalStrengthPlaysTheRulesComputer) {
  server::SimulatedTimers timers;
  MatchRules rules;
  rules.robotStrength = RobotStrength::Normal;
  Robot robot(rules, timers, 3);
  EXPECT_EQ(robot.Choose(Completable()), (rules::ComputerMove{{1, 0}, Letter::O}));
  Board full = *Board::Make(3, 3);
  // With no empty cell left Choose must give nullopt, which is also what ends the loop in the last
  // test.
  for (const CellIndex cell : full.EmptyCells()) full.Place(cell, Letter::O, Seat::PlayerOne);
  EXPECT_EQ(robot.Choose(full), std::nullopt);
}

TEST(Robot, WeakStrengthSometimesMissesTheLineButAlwaysMovesLegally) {
  server::SimulatedTimers timers;
  MatchRules rules;
  rules.robotStrength = RobotStrength::Weak;
  rules.weakRandomPercent = 50;
  Robot robot(rules, timers, 11);
  const Board board = Completable();
  int completing = 0;
  for (int i = 0; i < 200; ++i) {
    const auto move = robot.Choose(board);
    ASSERT_TRUE(move);
    ASSERT_TRUE(board.IsEmpty(move->cell));
    ASSERT_NE(move->letter, Letter::None);
    // About 100 of 200 moves come from the rules' computer. A random pick among 47 cells and two
    // letters would hit this move once in 94, adding about one more, so the count belongs well
    // inside 81 to 149.
    if (*move == rules::ComputerMove{{1, 0}, Letter::O}) ++completing;
  }
  EXPECT_GT(completing, 80) << "half the time it is the rules' computer";
  EXPECT_LT(completing, 150) << "and the rest random";
}

TEST(Robot, PausesLikeAHumanWithinTheRangeAndInsideTheTurn) {
  server::SimulatedTimers timers;
  Robot robot(MatchRules{}, timers, 5);
  // The start values lie outside the range on the wrong side, so the first pause replaces both.
  // The checks after the loop then show that the pauses spread over nearly the whole range and do
  // not sit at one value.
  std::chrono::milliseconds low = 1h, high = 0ms;
  for (int i = 0; i < 500; ++i) {
    const auto pause = robot.NextPause();
    ASSERT_GE(pause, 1500ms);
    ASSERT_LE(pause, 4000ms);
    low = std::min(low, pause);
    high = std::max(high, pause);
  }
  EXPECT_LT(low, 1700ms);
  EXPECT_GT(high, 3800ms);

  MatchRules quick;
  // A 2 s turn is shorter than the longest usual pause of 4 s, so the robot has to cut its range
  // or it would run out of time.
  quick.turn = 2s;
  Robot hurried(quick, timers, 5);
  for (int i = 0; i < 100; ++i) ASSERT_LT(hurried.NextPause(), 2s);
}

TEST(Robot, MovesAfterItsPauseOnTheBoardAsItThenStandsAndStopCancels) {
  server::SimulatedTimers timers;
  Robot robot(MatchRules{}, timers, 9);
  Board board;
  std::vector<rules::ComputerMove> played;
  robot.TakeTurn(board, [&](rules::ComputerMove move) { played.push_back(move); });
  ASSERT_TRUE(robot.Thinking());
  // Placed after the turn began: playing 5,4 is only right if the robot looks at the board when
  // its pause ends. The board must therefore live until the move is made or stopped.
  board.Place({4, 4}, Letter::S, Seat::PlayerOne);
  board.Place({6, 4}, Letter::S, Seat::PlayerOne);
  timers.Advance(1499ms);
  EXPECT_TRUE(played.empty());
  // With the 1499 ms before, this makes 4000 ms, the longest pause, so the move must have come
  // whatever was drawn.
  timers.Advance(2501ms);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], (rules::ComputerMove{{5, 4}, Letter::O}));

  robot.TakeTurn(board, [&](rules::ComputerMove move) { played.push_back(move); });
  robot.Stop();
  // Ten seconds is well past the longest pause, so a timer that survived Stop would have fired.
  timers.Advance(10s);
  EXPECT_EQ(played.size(), 1u);
}

TEST(Robot, TheSameSeedPlaysTheSameGame) {
  auto game = [](std::uint64_t seed) {
    server::SimulatedTimers timers;
    Robot robot(MatchRules{}, timers, seed);
    Board board;
    std::vector<std::pair<int, int>> cells;
    while (const auto move = robot.Choose(board)) {
      board.Place(move->cell, move->letter, Seat::PlayerTwo);
      cells.emplace_back(move->cell.x, move->cell.y);
      // The pause itself is not used; asking for it after each move keeps the calls in the order
      // of a real match, so the comparison covers both kinds of choice drawn in turn.
      robot.NextPause();
    }
    return cells;
  };
  EXPECT_EQ(game(42), game(42));
  EXPECT_NE(game(42), game(43));
}

}  // namespace
