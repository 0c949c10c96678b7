/*
 * Checks how the computer picks its move. It first scans the written cells, oldest first, for a
 * move that completes a pattern, and this takes no random draw. Only when the scan finds nothing
 * does it draw twice, first for the letter and then for the empty cell. Most tests script those
 * draws, so that the exact move can be stated and the ranges asked for can be inspected; the last
 * one uses a real engine to check the spread.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "rules/ComputerOpponent.hpp"
#include "rules/EngineRandom.hpp"
#include "support/Position.hpp"
#include "support/Printers.hpp"
#include "support/ScriptedRandom.hpp"

namespace {

using rules::CellIndex;
using rules::ChooseComputerMove;
using rules::ComputerMove;
using rules::Letter;
using rulestest::O;
using rulestest::Put;
using rulestest::S;
using rulestest::ScriptedRandom;

// Shared by the two table tests below. The order of the position is part of the input: the same
// letters written in another order can give another move.
struct Case {
  const char* what;
  std::vector<Put> position;  // in the order written
  ComputerMove expected;
};

// For an O, the scan looks at a neighbour and writes an S on the opposite side. With O at [3,3]
// and S at [3,2] below it, that is [3,4]. The S to the right would give [2,3], but down is tried
// first. For an S, it looks two steps away for another S and fills the gap with an O.
TEST(RulesComputerOpponent, MakesTheFirstCompletingMoveItsScanMeets) {
  const Case cases[] = {
      {"O between two S", {{{0, 0}, S}, {{2, 0}, S}}, {{1, 0}, Letter::O}},
      {"S across an O from an S", {{{3, 3}, O}, {{3, 4}, S}}, {{3, 2}, Letter::S}},
      {"S across an O from an O, though it scores nothing", {{{3, 3}, O}, {{3, 4}, O}}, {{3, 2}, Letter::S}},
      {"the older cell wins over a scoring move",
       {{{3, 3}, O}, {{3, 4}, O}, {{0, 0}, S}, {{2, 0}, S}},
       {{3, 2}, Letter::S}},
      {"the same cells written the other way round",
       {{{0, 0}, S}, {{2, 0}, S}, {{3, 3}, O}, {{3, 4}, O}},
       {{1, 0}, Letter::O}},
      {"an S looks up before down", {{{3, 3}, S}, {{3, 1}, S}, {{3, 5}, S}}, {{3, 4}, Letter::O}},
      {"an O looks down before right", {{{3, 3}, O}, {{4, 3}, S}, {{3, 2}, S}}, {{3, 4}, Letter::S}},
      {"an O skips a neighbour whose far side is filled",
       {{{3, 3}, O}, {{3, 4}, S}, {{3, 2}, O}, {{4, 3}, S}},
       {{2, 3}, Letter::S}},
      {"an S needs an S, not an O, beyond the gap",
       {{{0, 0}, S}, {{2, 0}, O}, {{2, 2}, S}},
       {{1, 1}, Letter::O}},
      {"works at the top edge", {{{6, 6}, S}, {{4, 6}, S}}, {{5, 6}, Letter::O}},
  };
  for (const auto& c : cases) {
    ScriptedRandom random;  // no draws allowed: a completing move is never random
    EXPECT_EQ(ChooseComputerMove(rulestest::Position(c.position), random), c.expected) << c.what;
    EXPECT_TRUE(random.asked.empty()) << c.what;
  }
}

// The expected cell moves along as the bottom row fills: with [0,0] and [1,0] taken, k = 0 means
// [2,0]. In that case the cell opposite the S would be [-1,0], off the board, so the scan has
// nothing to offer.
TEST(RulesComputerOpponent, FallsBackToTheRandomMoveWhenNothingCompletes) {
  // Each position offers no completing move; the draws r = 1 (an S) and k = 0 pick the first
  // empty cell in enumeration order.
  const Case cases[] = {
      {"a single S", {{{3, 3}, S}}, {{0, 0}, Letter::S}},
      {"an S with an O two steps away", {{{0, 0}, S}, {{2, 0}, O}}, {{1, 0}, Letter::S}},
      {"an O against the edge of the board", {{{0, 0}, O}, {{1, 0}, S}}, {{2, 0}, Letter::S}},
      {"a finished line", {{{3, 3}, O}, {{3, 4}, S}, {{3, 2}, S}}, {{0, 0}, Letter::S}},
      {"an empty board", {}, {{0, 0}, Letter::S}},
  };
  for (const auto& c : cases) {
    ScriptedRandom random({1, 0});
    EXPECT_EQ(ChooseComputerMove(rulestest::Position(c.position), random), c.expected) << c.what;
  }
}

// The letter draw runs from 1 to 9, the upper bound 10 being excluded: 5 still gives an S and 6
// already gives an O.
TEST(RulesComputerOpponent, DrawsTheLetterFirstThenTheKthEmptyCell) {
  struct Draw {
    int r;
    int k;
    ComputerMove expected;
  };
  // One S at [3,3], the 25th cell in enumeration order, so k = 24 must step past it.
  const Draw draws[] = {
      {1, 0, {{0, 0}, Letter::S}},  {5, 10, {{3, 1}, Letter::S}}, {5, 23, {{2, 3}, Letter::S}},
      {6, 24, {{4, 3}, Letter::O}}, {9, 47, {{6, 6}, Letter::O}},
  };
  // Cells are numbered along each row from the bottom, so k = 10 is x = 3, y = 1. From k = 24 on,
  // the filled cell shifts the count by one: 24 lands on [4,3] and 47 on the last cell, [6,6].
  const rules::Board board = rulestest::Position({{{3, 3}, S}});
  for (const auto& d : draws) {
    ScriptedRandom random({d.r, d.k});
    EXPECT_EQ(ChooseComputerMove(board, random), d.expected) << "r " << d.r << ", k " << d.k;
    EXPECT_EQ(random.asked, (std::vector<std::pair<int, int>>{{1, 10}, {0, 48}}));
  }
}

// Draws outside the requested range are pulled to its nearest end: 1000 becomes the last empty
// cell and -1 the first, while 100 counts as an O and -5 as an S.
TEST(RulesComputerOpponent, HoldsAStrayDrawToTheBoard) {
  const rules::Board board = rulestest::Position({{{3, 3}, S}});
  ScriptedRandom high({100, 1000});
  EXPECT_EQ(ChooseComputerMove(board, high), (ComputerMove{{6, 6}, Letter::O}));
  ScriptedRandom low({-5, -1});
  EXPECT_EQ(ChooseComputerMove(board, low), (ComputerMove{{0, 0}, Letter::S}));
}

TEST(RulesComputerOpponent, HasNoMoveOnAFullBoard) {
  auto board = rules::Board::Make(3, 3);
  ASSERT_TRUE(board);
  for (int slot = 0; slot < 9; ++slot) {
    ASSERT_EQ(board->Place({slot % 3, slot / 3}, Letter::S, rules::Seat::PlayerTwo),
              rules::PlaceResult::Placed);
  }
  ScriptedRandom random;
  EXPECT_EQ(ChooseComputerMove(*board, random), std::nullopt);
  EXPECT_TRUE(random.asked.empty());
}

// The board stays empty, so each move comes from the two draws. The tolerance of 0.03 allows 270
// moves either side of the expected 5000, over five standard deviations, and each of the 49 cells
// is expected about 184 times.
TEST(RulesComputerOpponent, WritesSAboutFiveTimesInNineAndReachesEveryCell) {
  std::mt19937 engine(20240611u);
  rules::EngineRandom random(engine);
  const rules::Board board;
  constexpr int kMoves = 9000;
  int sCount = 0;
  std::set<std::pair<int, int>> cells;
  for (int i = 0; i < kMoves; ++i) {
    const auto move = ChooseComputerMove(board, random);
    ASSERT_TRUE(move);
    if (move->letter == Letter::S) ++sCount;
    cells.emplace(move->cell.x, move->cell.y);
  }
  EXPECT_NEAR(static_cast<double>(sCount) / kMoves, 5.0 / 9.0, 0.03);
  EXPECT_EQ(cells.size(), 49u);
}

}  // namespace
