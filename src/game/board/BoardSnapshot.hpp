#pragma once

#include <optional>
#include <string_view>

#include "rules/Board.hpp"
#include "rules/Letter.hpp"
#include "rules/Seat.hpp"

namespace game {

class Cell;
class CellMap;

// The rules' view of the board in the scene: every cell of allCells that carries a seat's tag and a
// letter, placed in the order of filledCells (oldest first), so the rules' line search and the
// computer's scan see the same board, in the same order, as the match driver's maps. Nothing when
// the size is one the rules do not play.
std::optional<rules::Board> SnapshotBoard(int cols, int rows, const CellMap& allCells, const CellMap& filledCells);
// The same board without the letter of the cell `leaveOut`: the position just before the
// move that wrote it, for the rules to play that move.
std::optional<rules::Board> SnapshotBoard(int cols, int rows, const CellMap& allCells, const CellMap& filledCells,
                                          const Cell* leaveOut);

// "PlayerOne" / "PlayerTwo" as the rules' seats; anything else is Seat::None.
rules::Seat SeatOfTag(std::string_view tag);
// "S_Selector" / "O_Selector" as the rules' letters; anything else is Letter::None.
rules::Letter LetterOfSelector(std::string_view selector);

}  // namespace game
