/*
 * Checks a board of letters: its size limits, the order of neighbours, the listing of empty cells,
 * the rules for placing, and clearing. A cell is written as column, then row, with {0, 0} at the
 * bottom left. Place stores a letter and its seat and appends the cell to the filling order, while
 * the count of empty cells and the full state follow from what has been placed. Coordinates off
 * the board get an empty answer or a refusal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "rules/Board.hpp"
#include "support/Position.hpp"
#include "support/Printers.hpp"

namespace {

using rules::Board;
using rules::CellIndex;
using rules::Letter;
using rules::PlaceResult;
using rules::Seat;
using rulestest::ToVector;

// A refused size is recorded as a failure and replaced by the default board, so the caller never
// reads an empty optional. EXPECT is needed here because ASSERT works only in functions that
// return void.
Board Sized(int cols, int rows) {
  auto board = Board::Make(cols, rows);
  EXPECT_TRUE(board.has_value()) << cols << " x " << rows;
  return board.value_or(Board{});
}

// Both limits are inclusive and hold for each side by itself, so 3 by 15 is allowed. INT_MAX by 7
// has to be refused before the sides are multiplied, as the product would overflow an int.
TEST(RulesBoardSize, DefaultsToSevenBySevenAndTakesOnlySidesThreeToFifteen) {
  const Board board;
  EXPECT_EQ(board.Cols(), 7);
  EXPECT_EQ(board.Rows(), 7);
  EXPECT_EQ(board.EmptyCount(), 49);

  struct Case {
    int cols;
    int rows;
    bool made;
  };
  const Case cases[] = {
      {3, 3, true},   {15, 15, true}, {3, 15, true}, {15, 3, true},  {2, 7, false},       {7, 2, false},
      {16, 7, false}, {7, 16, false}, {0, 0, false}, {-7, 7, false}, {INT_MAX, 7, false},
  };
  for (const auto& c : cases) {
    const auto board = Board::Make(c.cols, c.rows);
    ASSERT_EQ(board.has_value(), c.made) << c.cols << " x " << c.rows;
    // An expected refusal leaves no board to look at.
    if (!board) continue;
    EXPECT_EQ(board->Cols(), c.cols);
    EXPECT_EQ(board->Rows(), c.rows);
    EXPECT_EQ(board->EmptyCount(), c.cols * c.rows);
  }
}

// The order is part of the contract, so lists are compared element by element. At {0, 0} only up,
// right and up-right remain, in that order. A centre off the board has no neighbours, even {-1,
// 0}, which touches it; with INT_MAX, adding a step before checking the centre would overflow.
TEST(RulesBoardNeighbours, FollowTheDirectionOrderAndSkipCellsOffTheBoard) {
  // Order: up, down, right, left, up-right, down-left, down-right, up-left.
  struct Case {
    CellIndex centre;
    std::vector<CellIndex> neighbours;
  };
  const Case cases[] = {
      {{0, 0}, {{0, 1}, {1, 0}, {1, 1}}},
      {{6, 0}, {{6, 1}, {5, 0}, {5, 1}}},
      {{0, 6}, {{0, 5}, {1, 6}, {1, 5}}},
      {{6, 6}, {{6, 5}, {5, 6}, {5, 5}}},
      {{3, 0}, {{3, 1}, {4, 0}, {2, 0}, {4, 1}, {2, 1}}},
      {{0, 3}, {{0, 4}, {0, 2}, {1, 3}, {1, 4}, {1, 2}}},
      {{6, 3}, {{6, 4}, {6, 2}, {5, 3}, {5, 2}, {5, 4}}},
      {{3, 6}, {{3, 5}, {4, 6}, {2, 6}, {2, 5}, {4, 5}}},
      {{3, 3}, {{3, 4}, {3, 2}, {4, 3}, {2, 3}, {4, 4}, {2, 2}, {4, 2}, {2, 4}}},
      {{-1, 0}, {}},
      {{7, 0}, {}},
      {{0, 7}, {}},
      {{INT_MAX, INT_MAX}, {}},
  };
  const Board board;
  for (const auto& c : cases) {
    EXPECT_EQ(ToVector(board.Neighbours(c.centre)), c.neighbours) << rules::CellKey(c.centre);
  }
}

// With 4 columns and 3 rows, {3, 2} is the top right corner and {2, 3} is off the board. If the
// sides were swapped, it would be the other way round.
TEST(RulesBoardNeighbours, KeepColumnsAndRowsApartOnANonSquareBoard) {
  const Board board = Sized(4, 3);
  EXPECT_EQ(ToVector(board.Neighbours({3, 2})), (std::vector<CellIndex>{{3, 1}, {2, 2}, {2, 1}}));
  EXPECT_EQ(ToVector(board.Neighbours({3, 0})), (std::vector<CellIndex>{{3, 1}, {2, 0}, {2, 1}}));
  EXPECT_TRUE(board.Neighbours({2, 3}).Empty());
}

TEST(RulesBoardEmptyCells, RunRowByRowFromTheBottomLeftAndLeaveFilledCellsOut) {
  Board board = Sized(4, 3);
  const std::vector<CellIndex> all = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1},
                                      {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
  EXPECT_EQ(board.EmptyCells(), all);

  // Two of the twelve cells are filled, which leaves ten.
  rulestest::Write(board, {{{1, 0}, rulestest::S}, {{0, 1}, rulestest::O}});
  const std::vector<CellIndex> rest = {{0, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1},
                                       {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
  EXPECT_EQ(board.EmptyCells(), rest);
  // EmptyAt counts empty cells, not positions: with {1, 0} filled, index 1 is {2, 0}. Valid
  // indexes run from 0 to 9 here, and those on either side give nullopt.
  for (int k = 0; k < static_cast<int>(rest.size()); ++k) EXPECT_EQ(board.EmptyAt(k), rest[k]) << k;
  EXPECT_EQ(board.EmptyAt(-1), std::nullopt);
  EXPECT_EQ(board.EmptyAt(10), std::nullopt);
}

// The order is that of the calls, not of the positions. Player one places twice in a row, so the
// board itself does not enforce turns.
TEST(RulesBoardPlace, KeepsLetterSeatAndTheOrderOfFilling) {
  Board board;
  ASSERT_EQ(board.Place({5, 5}, Letter::S, Seat::PlayerTwo), PlaceResult::Placed);
  ASSERT_EQ(board.Place({0, 0}, Letter::O, Seat::PlayerOne), PlaceResult::Placed);
  ASSERT_EQ(board.Place({3, 2}, Letter::S, Seat::PlayerOne), PlaceResult::Placed);

  EXPECT_EQ(ToVector(board.FilledInOrder()), (std::vector<CellIndex>{{5, 5}, {0, 0}, {3, 2}}));
  EXPECT_EQ(board.LetterAt({5, 5}), Letter::S);
  EXPECT_EQ(board.SeatAt({5, 5}), Seat::PlayerTwo);
  EXPECT_EQ(board.LetterAt({0, 0}), Letter::O);
  EXPECT_EQ(board.SeatAt({0, 0}), Seat::PlayerOne);
  EXPECT_EQ(board.LetterAt({2, 3}), Letter::None);  // [3,2] mirrored: rows and columns not swapped
  EXPECT_EQ(board.EmptyCount(), 46);
  EXPECT_FALSE(board.IsEmpty({3, 2}));
  EXPECT_TRUE(board.IsEmpty({2, 3}));
}

// A refused move must not leave half of itself behind, so after each one the filling order, the
// old cell and the untouched cell {3, 3} are all checked. Repeating the letter already in a cell
// is refused like a different one.
TEST(RulesBoardPlace, RefusesBadMovesAndLeavesTheBoardAsItWas) {
  struct Case {
    const char* what;
    CellIndex at;
    Letter letter;
    Seat seat;
    PlaceResult expected;
  };
  const Case cases[] = {
      {"left of the board", {-1, 0}, Letter::S, Seat::PlayerOne, PlaceResult::OutsideBoard},
      {"right of the board", {7, 0}, Letter::S, Seat::PlayerOne, PlaceResult::OutsideBoard},
      {"above the board", {0, 7}, Letter::O, Seat::PlayerTwo, PlaceResult::OutsideBoard},
      {"below the board", {0, -1}, Letter::O, Seat::PlayerTwo, PlaceResult::OutsideBoard},
      {"far away", {INT_MIN, INT_MAX}, Letter::S, Seat::PlayerOne, PlaceResult::OutsideBoard},
      {"filled cell", {2, 2}, Letter::O, Seat::PlayerTwo, PlaceResult::CellFilled},
      {"filled cell, same letter", {2, 2}, Letter::S, Seat::PlayerOne, PlaceResult::CellFilled},
      {"no letter", {3, 3}, Letter::None, Seat::PlayerOne, PlaceResult::NoLetter},
      {"no seat", {3, 3}, Letter::S, Seat::None, PlaceResult::NoSeat},
  };
  for (const auto& c : cases) {
    // A new board for each case keeps one case from hiding or causing a failure in the next.
    Board board;
    ASSERT_EQ(board.Place({2, 2}, Letter::S, Seat::PlayerOne), PlaceResult::Placed);
    EXPECT_EQ(board.Place(c.at, c.letter, c.seat), c.expected) << c.what;
    EXPECT_EQ(ToVector(board.FilledInOrder()), (std::vector<CellIndex>{{2, 2}})) << c.what;
    EXPECT_EQ(board.LetterAt({2, 2}), Letter::S) << c.what;
    EXPECT_EQ(board.SeatAt({2, 2}), Seat::PlayerOne) << c.what;
    EXPECT_EQ(board.LetterAt({3, 3}), Letter::None) << c.what;
  }
}

// Three of these cells lie right beside a filled corner, so clamping the coordinates to the board
// would wrongly read an S. Letter::None alone does not mean a cell can be played; IsEmpty is the
// test for that.
TEST(RulesBoardPlace, OffBoardReadsAsEmpty) {
  const Board board = rulestest::Position({{{0, 0}, rulestest::S}, {{6, 6}, rulestest::S}});
  for (CellIndex off : {CellIndex{-1, 0}, CellIndex{7, 6}, CellIndex{6, 7}, CellIndex{INT_MIN, INT_MIN}}) {
    EXPECT_EQ(board.LetterAt(off), Letter::None) << rules::CellKey(off);
    EXPECT_EQ(board.SeatAt(off), Seat::None) << rules::CellKey(off);
    EXPECT_FALSE(board.IsEmpty(off)) << "a cell off the board is no place to move";
  }
}

TEST(RulesBoardFill, IsFullOnlyAfterTheLastCellAndClearStartsAgain) {
  Board board = Sized(3, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Asked before every placement, the last time with eleven of twelve cells filled.
      EXPECT_FALSE(board.Full());
      ASSERT_EQ(board.Place({x, y}, Letter::O, Seat::PlayerTwo), PlaceResult::Placed);
    }
  }
  EXPECT_TRUE(board.Full());
  EXPECT_EQ(board.EmptyCount(), 0);
  EXPECT_EQ(board.EmptyAt(0), std::nullopt);
  EXPECT_TRUE(board.EmptyCells().empty());

  // Clear empties the cells and the filling order but keeps the size, so 3 by 4 gives 12 empty
  // cells again.
  board.Clear();
  EXPECT_EQ(board.Cols(), 3);
  EXPECT_EQ(board.Rows(), 4);
  EXPECT_FALSE(board.Full());
  EXPECT_EQ(board.EmptyCount(), 12);
  EXPECT_TRUE(board.FilledInOrder().empty());
  EXPECT_EQ(board.SeatAt({2, 3}), Seat::None);
  // This was the last cell filled above. It can be taken again, and the new order starts with it.
  EXPECT_EQ(board.Place({2, 3}, Letter::S, Seat::PlayerOne), PlaceResult::Placed);
  EXPECT_EQ(ToVector(board.FilledInOrder()), (std::vector<CellIndex>{{2, 3}}));
}

}  // namespace
