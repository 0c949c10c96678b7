#pragma once

#include "rules/Board.hpp"
#include "rules/CellIndex.hpp"
#include "rules/Line.hpp"

namespace rules {

// The S-O-S lines that the letter at `placed` completes, in the order they are to be scored and
// drawn. The letter must already be on the board; an empty or off-board cell yields no lines.
//
// An S looks at each of its neighbours in kDirections order for an O with an S beyond it. An O
// looks only at its up, right, up-right and up-left neighbours (in that order) for an S with
// another S on the opposite side of the O, so each of its at most four lines is found once rather
// than from both ends.
LineList FindLines(const Board& board, CellIndex placed);

}  // namespace rules
