/*
 * Stores the letters in one flat array and records the order of placements beside it. Place alone
 * fills a cell and Clear alone empties them, so filledCount_ matches the number of lettered
 * squares, which Full, EmptyCount and FilledInOrder rely on.
 */
#include "rules/Board.hpp"

#include "rules/Directions.hpp"

namespace rules {

Board::Board() = default;

std::optional<Board> Board::Make(int cols, int rows) {
  const auto fits = [](int side) { return side >= kMinSide && side <= kMaxSide; };
  // The private constructor checks nothing, so this test is what keeps CellCount within the 225
  // squares of storage.
  if (!fits(cols) || !fits(rows)) return std::nullopt;
  return Board(cols, rows);
}

bool Board::Contains(CellIndex index) const {
  return index.x >= 0 && index.x < cols_ && index.y >= 0 && index.y < rows_;
}

Letter Board::LetterAt(CellIndex index) const {
  return Contains(index) ? squares_[Slot(index)].letter : Letter::None;
}

Seat Board::SeatAt(CellIndex index) const {
  return Contains(index) ? squares_[Slot(index)].seat : Seat::None;
}

bool Board::IsEmpty(CellIndex index) const {
  return Contains(index) && squares_[Slot(index)].letter == Letter::None;
}

PlaceResult Board::Place(CellIndex index, Letter letter, Seat seat) {
  // Must come before Slot: on a board 7 wide, [7,0] would give slot 7, which belongs to [0,1].
  if (!Contains(index)) return PlaceResult::OutsideBoard;
  if (letter == Letter::None) return PlaceResult::NoLetter;
  if (seat == Seat::None) return PlaceResult::NoSeat;
  Square& square = squares_[Slot(index)];
  if (square.letter != Letter::None) return PlaceResult::CellFilled;
  square = {letter, seat};
  fillOrder_[filledCount_++] = index;
  return PlaceResult::Placed;
}

void Board::Clear() {
  squares_.fill({});
  // Old fillOrder_ entries remain but lie beyond the count, so FilledInOrder no longer shows them.
  filledCount_ = 0;
}

std::optional<CellIndex> Board::EmptyAt(int k) const {
  if (k < 0) return std::nullopt;
  for (int slot = 0; slot < CellCount(); ++slot) {
    if (squares_[slot].letter != Letter::None) continue;
    // k counts down over empty cells: with slots 0 and 3 filled, k = 2 passes slots 1 and 2 and
    // returns slot 4.
    if (k-- == 0) return IndexOfSlot(slot);
  }
  return std::nullopt;
}

std::vector<CellIndex> Board::EmptyCells() const {
  std::vector<CellIndex> cells;
  cells.reserve(static_cast<std::size_t>(EmptyCount()));
  for (int slot = 0; slot < CellCount(); ++slot) {
    if (squares_[slot].letter == Letter::None) cells.push_back(IndexOfSlot(slot));
  }
  return cells;
}

NeighbourList Board::Neighbours(CellIndex index) const {
  NeighbourList neighbours;
  if (!Contains(index)) return neighbours;
  for (CellIndex direction : kDirections) {
    const CellIndex neighbour = index + direction;
    if (Contains(neighbour)) neighbours.PushBack(neighbour);
  }
  return neighbours;
}

}  // namespace rules
