/*
 * Plays whole matches in which the computer chooses the moves of both seats. Each choice is read
 * from the match's current board and fed back through Play, while the lines reported move by move
 * are added up. At the end that sum must equal both the two scores together and a separate recount
 * of the finished board, so a line missed or scored twice shows up. Fixed seeds make a failing
 * game repeatable.
 */
#include <gtest/gtest.h>

#include <random>

#include "rules/CellIndex.hpp"
#include "rules/ComputerOpponent.hpp"
#include "rules/EngineRandom.hpp"
#include "rules/Match.hpp"
#include "support/Printers.hpp"

namespace {

using rules::Board;
using rules::CellIndex;
using rules::Letter;
using rules::Seat;

// Every S-O-S on the board, counted afresh from the letters alone. Each was completed by exactly
// one move (the one that wrote its last letter), so a whole game's points must add up to it.
int CountLinesOn(const Board& board) {
  // One direction per axis is enough, since both sides of the O are read. Adding the opposite
  // directions would count each line twice.
  const CellIndex axes[] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
  int lines = 0;
  for (int y = 0; y < board.Rows(); ++y) {
    for (int x = 0; x < board.Cols(); ++x) {
      const CellIndex centre{x, y};
      if (board.LetterAt(centre) != Letter::O) continue;
      for (CellIndex axis : axes) {
        if (board.LetterAt(centre + axis) == Letter::S && board.LetterAt(centre - axis) == Letter::S) ++lines;
      }
    }
  }
  return lines;
}

TEST(RulesComputerGame, TwoComputersFillTheBoardAndScoreEveryLineOnce) {
  struct Case {
    int side;
    unsigned seed;
  };
  const Case cases[] = {{7, 1u}, {7, 2u}, {7, 77u}, {7, 4242u}, {3, 5u}, {15, 9u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " x " << c.side << ", seed " << c.seed);
    auto board = Board::Make(c.side, c.side);
    ASSERT_TRUE(board);
    rules::Match match(*board);
    std::mt19937 engine(c.seed);
    rules::EngineRandom random(engine);

    int moves = 0;
    int linesFound = 0;
    while (!match.Over()) {
      const auto move = rules::ChooseComputerMove(match.GetBoard(), random);
      ASSERT_TRUE(move);
      const auto report = match.Play(move->cell, move->letter);
      ASSERT_TRUE(report.Accepted()) << rules::CellKey(move->cell);
      // The lines are checked on the board as it stands after the move, because the letter just
      // written is part of each of them.
      for (const rules::Line& line : report.lines) {
        const Board& now = match.GetBoard();
        ASSERT_EQ(now.LetterAt(line.centre), Letter::O);
        ASSERT_EQ(now.LetterAt(line.centre + line.dir), Letter::S);
        ASSERT_EQ(now.LetterAt(line.centre - line.dir), Letter::S);
      }
      linesFound += static_cast<int>(report.lines.Size());
      ASSERT_EQ(report.boardFull, match.Over());
      // Also stops the loop if the match fails to end: on a 7 x 7 board the 50th move fails here.
      ASSERT_LE(++moves, c.side * c.side);
    }

    EXPECT_EQ(moves, c.side * c.side);
    EXPECT_TRUE(match.GetBoard().Full());
    EXPECT_EQ(match.Score(Seat::PlayerOne) + match.Score(Seat::PlayerTwo), linesFound);
    EXPECT_EQ(linesFound, CountLinesOn(match.GetBoard()));
    const int lead = match.Score(Seat::PlayerOne) - match.Score(Seat::PlayerTwo);
    EXPECT_EQ(match.Result(), lead > 0   ? rules::Outcome::PlayerOneWins
                              : lead < 0 ? rules::Outcome::PlayerTwoWins
                                         : rules::Outcome::Draw);
  }
}

}  // namespace
