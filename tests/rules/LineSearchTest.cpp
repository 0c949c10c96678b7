/*
 * Checks the search that finds the S-O-S lines running through one given cell, and the angle at
 * which such a line is drawn. Each table case sets up a position, writes one more letter and
 * searches from that letter's cell. A line is described by the cell of its O and a direction, so
 * its two S lie one step either way from there. The results are compared as ordered lists, which
 * makes the order of the lines part of what is tested.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/Line.hpp"
#include "rules/LineSearch.hpp"
#include "support/Position.hpp"
#include "support/Printers.hpp"

namespace {

using rules::CellIndex;
using rules::Line;
using rulestest::O;
using rulestest::Put;
using rulestest::S;
using rulestest::ToVector;

// A position, the letter written last, and the lines it must complete in the order they are drawn.
struct Case {
  const char* what;
  std::vector<Put> before;
  Put move;
  std::vector<Line> lines;
};

// The last letter is written separately because the search starts from its cell. A mismatch does
// not stop the loop over the cases, and the case's text tells which one failed.
void ExpectLines(const Case& c) {
  rules::Board board = rulestest::Position(c.before);
  rulestest::Write(board, {c.move});
  EXPECT_EQ(ToVector(rules::FindLines(board, c.move.at)), c.lines) << c.what;
}

// The direction points from the S just written, through the O, to the far S. With S written at
// [1,1] and O at [2,1], the direction is (1,0) and the far S is at [3,1]. Written from the other
// end, the same row gets (-1,0). The order is up, down, right, left, then the diagonals (1,1),
// (-1,-1), (1,-1) and (-1,1).
TEST(RulesLineSearch, AnSClosesLinesThroughTheONextToIt) {
  const Case cases[] = {
      {"row, S written on the left", {{{2, 1}, O}, {{3, 1}, S}}, {{1, 1}, S}, {{{2, 1}, {1, 0}}}},
      {"row, S written on the right", {{{1, 1}, S}, {{2, 1}, O}}, {{3, 1}, S}, {{{2, 1}, {-1, 0}}}},
      {"column, S written at the top", {{{4, 2}, S}, {{4, 3}, O}}, {{4, 4}, S}, {{{4, 3}, {0, -1}}}},
      {"diagonal into the top corner", {{{4, 4}, S}, {{5, 5}, O}}, {{6, 6}, S}, {{{5, 5}, {-1, -1}}}},
      {"anti-diagonal from the edge", {{{1, 5}, O}, {{2, 4}, S}}, {{0, 6}, S}, {{{1, 5}, {1, -1}}}},
      {"up before right",
       {{{4, 3}, O}, {{5, 3}, S}, {{3, 4}, O}, {{3, 5}, S}},
       {{3, 3}, S},
       {{{3, 4}, {0, 1}}, {{4, 3}, {1, 0}}}},
      {"all eight directions, in direction order",
       {{{3, 4}, O},
        {{3, 5}, S},
        {{3, 2}, O},
        {{3, 1}, S},
        {{4, 3}, O},
        {{5, 3}, S},
        {{2, 3}, O},
        {{1, 3}, S},
        {{4, 4}, O},
        {{5, 5}, S},
        {{2, 2}, O},
        {{1, 1}, S},
        {{4, 2}, O},
        {{5, 1}, S},
        {{2, 4}, O},
        {{1, 5}, S}},
       {{3, 3}, S},
       {{{3, 4}, {0, 1}},
        {{3, 2}, {0, -1}},
        {{4, 3}, {1, 0}},
        {{2, 3}, {-1, 0}},
        {{4, 4}, {1, 1}},
        {{2, 2}, {-1, -1}},
        {{4, 2}, {1, -1}},
        {{2, 4}, {-1, 1}}}},
  };
  for (const auto& c : cases) ExpectLines(c);
}

// An O sees an S at both ends of its line, so looking in all eight directions would find it twice.
// Here each line is expected once, under one of (0,1), (1,0), (1,1) and (-1,1): the eight S around
// [3,3] make four lines, not eight.
TEST(RulesLineSearch, AnOFindsEachOfItsLinesOnce) {
  const Case cases[] = {
      {"one diagonal", {{{1, 1}, S}, {{3, 3}, S}}, {{2, 2}, O}, {{{2, 2}, {1, 1}}}},
      {"both diagonals",
       {{{1, 1}, S}, {{3, 3}, S}, {{1, 3}, S}, {{3, 1}, S}},
       {{2, 2}, O},
       {{{2, 2}, {1, 1}}, {{2, 2}, {-1, 1}}}},
      {"column found from the upper S", {{{3, 2}, S}, {{3, 4}, S}}, {{3, 3}, O}, {{{3, 3}, {0, 1}}}},
      {"row found from the right S", {{{0, 0}, S}, {{2, 0}, S}}, {{1, 0}, O}, {{{1, 0}, {1, 0}}}},
      {"ringed by S: column, row, then the diagonals",
       {{{2, 2}, S},
        {{3, 2}, S},
        {{4, 2}, S},
        {{2, 3}, S},
        {{4, 3}, S},
        {{2, 4}, S},
        {{3, 4}, S},
        {{4, 4}, S}},
       {{3, 3}, O},
       {{{3, 3}, {0, 1}}, {{3, 3}, {1, 0}}, {{3, 3}, {1, 1}}, {{3, 3}, {-1, 1}}}},
  };
  for (const auto& c : cases) ExpectLines(c);
}

// A line needs three neighbouring cells reading S, O, S. In the gap case, S at [1,1] and O at
// [2,1] are in place, but the next cell, [3,1], is empty, and the S at [4,1] is one step too far.
TEST(RulesLineSearch, LettersOutOfOrderOrMissingMakeNoLine) {
  const Case cases[] = {
      {"O next to an S, far side empty", {{{2, 3}, S}}, {{3, 3}, O}, {}},
      {"O next to an S, far side an O", {{{2, 3}, S}, {{4, 3}, O}}, {{3, 3}, O}, {}},
      {"O next to an S, far side off the board", {{{1, 0}, S}}, {{0, 0}, O}, {}},
      {"O between two S not in line", {{{2, 3}, S}, {{4, 4}, S}}, {{3, 3}, O}, {}},
      {"S next to an O, far side empty", {{{2, 1}, O}}, {{1, 1}, S}, {}},
      {"S next to an O, far side an O", {{{2, 1}, O}, {{3, 1}, O}}, {{1, 1}, S}, {}},
      {"S next to an O at the edge", {{{0, 0}, O}}, {{1, 0}, S}, {}},
      {"S, S, S", {{{2, 1}, S}, {{3, 1}, S}}, {{1, 1}, S}, {}},
      {"O, S, O", {{{0, 0}, O}, {{1, 0}, S}}, {{2, 0}, O}, {}},
      {"S, O with a gap", {{{2, 1}, O}, {{4, 1}, S}}, {{1, 1}, S}, {}},
  };
  for (const auto& c : cases) ExpectLines(c);
}

// The search accepts any cell, including -1 and 7, which lie just outside a row of seven, and
// answers with an empty list.
TEST(RulesLineSearch, FindsNothingForACellWithoutALetter) {
  const rules::Board board = rulestest::Position({{{1, 1}, S}, {{3, 1}, S}});
  EXPECT_TRUE(rules::FindLines(board, {2, 1}).Empty()) << "an empty cell between two S";
  EXPECT_TRUE(rules::FindLines(board, {-1, 1}).Empty());
  EXPECT_TRUE(rules::FindLines(board, {7, 1}).Empty());
}

// From the corner [14,14] only the cells below, to the left and diagonally between them are on the
// board. The first two hold an O and give a line each, down before left; the third is empty.
TEST(RulesLineSearch, ReachesTheFarEdgeOfALargeBoard) {
  auto board = rules::Board::Make(15, 15);
  ASSERT_TRUE(board);
  rulestest::Write(*board, {{{14, 12}, S}, {{14, 13}, O}, {{12, 14}, S}, {{13, 14}, O}, {{14, 14}, S}});
  EXPECT_EQ(ToVector(rules::FindLines(*board, {14, 14})),
            (std::vector<Line>{{{14, 13}, {0, -1}}, {{13, 14}, {-1, 0}}}));
}

TEST(RulesLineSearch, TheLineThroughARowIsTurnedFlatOnItsO) {
  rules::Board board = rulestest::Position({{{2, 1}, O}, {{3, 1}, S}, {{1, 1}, S}});
  const auto lines = rules::FindLines(board, {1, 1});
  // Must hold before the first line is read by index below.
  ASSERT_EQ(lines.Size(), 1u);
  EXPECT_EQ(lines[0].centre, (CellIndex{2, 1}));
  EXPECT_EQ(rules::LineRotation(lines[0].dir), 90);
}

// Opposite directions share an angle, so it does not matter from which end a line was found.
// Directions that are not a single step, such as (2,2), give 0, which is also the angle of a
// column; 0 therefore does not reveal a bad direction.
TEST(RulesLineRotation, DependsOnlyOnTheAxis) {
  struct Case {
    CellIndex dir;
    int degrees;
  };
  const Case cases[] = {
      {{1, 0}, 90},  {{-1, 0}, 90},   {{0, 1}, 0}, {{0, -1}, 0}, {{1, -1}, 45}, {{-1, 1}, 45},
      {{1, 1}, -45}, {{-1, -1}, -45}, {{0, 0}, 0}, {{2, 0}, 0},  {{2, 2}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::LineRotation(c.dir), c.degrees) << "(" << c.dir.x << "," << c.dir.y << ")";
  }
}

}  // namespace
