#include "game/board/BoardSnapshot.hpp"

#include "engine/scene/GameObject.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/board/CellMap.hpp"

namespace game {

namespace {

// Places the cell's letter when it has one; a cell already placed, left out or without a letter is
// skipped.
void PlaceFrom(rules::Board& board, const Cell* cell, const Cell* leaveOut) {
  if (!cell) return;
  const rules::Letter letter = LetterOfSelector(cell->celltype);
  const rules::Seat seat = SeatOfTag(cell->Owner().Tag());
  if (letter == rules::Letter::None || seat == rules::Seat::None) return;
  if (cell == leaveOut) return;
  const rules::CellIndex index = cell->index.ToRules();
  if (board.IsEmpty(index)) board.Place(index, letter, seat);
}

}  // namespace

rules::Seat SeatOfTag(std::string_view tag) {
  if (tag == AllTags::PlayerOne) return rules::Seat::PlayerOne;
  if (tag == AllTags::PlayerTwo) return rules::Seat::PlayerTwo;
  return rules::Seat::None;
}

rules::Letter LetterOfSelector(std::string_view selector) {
  if (selector == Selectors::S) return rules::Letter::S;
  if (selector == Selectors::O) return rules::Letter::O;
  return rules::Letter::None;
}

std::optional<rules::Board> SnapshotBoard(int cols, int rows, const CellMap& allCells, const CellMap& filledCells,
                                          const Cell* leaveOut) {
  auto board = rules::Board::Make(cols, rows);
  if (!board) return std::nullopt;
  for (const auto& [key, cell] : filledCells) PlaceFrom(*board, cell.Get(), leaveOut);
  // Letters that reached the board outside filledCells still count for lines, after the rest.
  for (const auto& [key, cell] : allCells) PlaceFrom(*board, cell.Get(), leaveOut);
  return board;
}

std::optional<rules::Board> SnapshotBoard(int cols, int rows, const CellMap& allCells, const CellMap& filledCells) {
  return SnapshotBoard(cols, rows, allCells, filledCells, nullptr);
}

}  // namespace game
