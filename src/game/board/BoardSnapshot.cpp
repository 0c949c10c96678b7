#include "game/board/BoardSnapshot.hpp"

#include <string_view>

#include "engine/scene/GameObject.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/board/CellMap.hpp"

namespace game {

namespace {

rules::Letter LetterOf(const Cell& cell) {
  if (cell.celltype == Selectors::S) return rules::Letter::S;
  if (cell.celltype == Selectors::O) return rules::Letter::O;
  return rules::Letter::None;
}

rules::Seat SeatOf(const Cell& cell) {
  const std::string_view tag = cell.Owner().Tag();
  if (tag == AllTags::PlayerOne) return rules::Seat::PlayerOne;
  if (tag == AllTags::PlayerTwo) return rules::Seat::PlayerTwo;
  return rules::Seat::None;
}

// Places the cell's letter when it has one; a cell already placed or without a letter is skipped.
void PlaceFrom(rules::Board& board, const Cell* cell) {
  if (!cell) return;
  const rules::Letter letter = LetterOf(*cell);
  const rules::Seat seat = SeatOf(*cell);
  if (letter == rules::Letter::None || seat == rules::Seat::None) return;
  const rules::CellIndex index = cell->index.ToRules();
  if (board.IsEmpty(index)) board.Place(index, letter, seat);
}

}  // namespace

std::optional<rules::Board> SnapshotBoard(int cols, int rows, const CellMap& allCells, const CellMap& filledCells) {
  auto board = rules::Board::Make(cols, rows);
  if (!board) return std::nullopt;
  for (const auto& [key, cell] : filledCells) PlaceFrom(*board, cell.Get());
  // Letters that reached the board outside filledCells still count for lines, after the rest.
  for (const auto& [key, cell] : allCells) PlaceFrom(*board, cell.Get());
  return board;
}

}  // namespace game
