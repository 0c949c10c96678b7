#pragma once

#include <optional>

#include "rules/Board.hpp"

namespace game {

class CellMap;

// The rules' view of the board in the scene: every cell of allCells that carries a seat's tag and a
// letter, placed in the order of filledCells (oldest first), so the rules' line search and the
// computer's scan see the same board, in the same order, as the match driver's maps. Nothing when
// the size is one the rules do not play.
std::optional<rules::Board> SnapshotBoard(int cols, int rows, const CellMap& allCells, const CellMap& filledCells);

}  // namespace game
