#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "rules/CellIndex.hpp"
#include "rules/FixedList.hpp"
#include "rules/Letter.hpp"
#include "rules/PlaceResult.hpp"
#include "rules/Seat.hpp"

namespace rules {

using NeighbourList = FixedList<CellIndex, 8>;

// The state of an SOS board: for each cell its letter and the seat that wrote it, plus the order in
// which cells were filled, which the computer's scan depends on. It enforces only what a single
// placement may do; turns, scores and lines live elsewhere (Match, FindLines).
//
// Storage is fixed-size for the largest board, so a Board is a plain value: copying one (a server
// keeping a snapshot, a test building positions) and placing letters never allocates.
//
// Cells are enumerated row by row from the bottom row, each row left to right: [0,0], [1,0], ...
class Board {
 public:
  static constexpr int kDefaultSide = 7;
  static constexpr int kMinSide = 3;
  static constexpr int kMaxSide = 15;
  static constexpr int kMaxCells = kMaxSide * kMaxSide;

  // An empty 7 x 7 board: the size of online matches, and of matches on the device until the user
  // picks another.
  Board();

  // An empty board of the given size, or nothing when a side lies outside kMinSide..kMaxSide (an
  // online board size comes from the server and is not trusted).
  static std::optional<Board> Make(int cols, int rows);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  int CellCount() const { return cols_ * rows_; }
  bool Contains(CellIndex index) const;

  // Letter::None and Seat::None for an empty cell and for a coordinate off the board.
  Letter LetterAt(CellIndex index) const;
  Seat SeatAt(CellIndex index) const;
  // True only for a cell on the board without a letter.
  bool IsEmpty(CellIndex index) const;

  PlaceResult Place(CellIndex index, Letter letter, Seat seat);
  // Empties every cell; the size stays.
  void Clear();
  bool Full() const { return filledCount_ == CellCount(); }

  // The filled cells, oldest first.
  std::span<const CellIndex> FilledInOrder() const {
    return {fillOrder_.data(), static_cast<std::size_t>(filledCount_)};
  }
  int FilledCount() const { return filledCount_; }
  int EmptyCount() const { return CellCount() - filledCount_; }
  // The k-th empty cell in enumeration order (k from 0), or nothing if there are not that many.
  std::optional<CellIndex> EmptyAt(int k) const;
  // All empty cells in enumeration order.
  std::vector<CellIndex> EmptyCells() const;

  // The neighbours that lie on the board, in kDirections order; none for a cell off the board.
  NeighbourList Neighbours(CellIndex index) const;

 private:
  struct Square {
    Letter letter = Letter::None;
    Seat seat = Seat::None;
  };

  Board(int cols, int rows) : cols_(cols), rows_(rows) {}

  // Position of an on-board cell in enumeration order, which is also where it is stored.
  int Slot(CellIndex index) const { return index.y * cols_ + index.x; }
  CellIndex IndexOfSlot(int slot) const { return {slot % cols_, slot / cols_}; }

  int cols_ = kDefaultSide;
  int rows_ = kDefaultSide;
  std::array<Square, kMaxCells> squares_{};
  std::array<CellIndex, kMaxCells> fillOrder_{};
  int filledCount_ = 0;
};

}  // namespace rules
