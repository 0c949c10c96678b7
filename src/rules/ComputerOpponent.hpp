#pragma once

#include <optional>

#include "rules/Board.hpp"
#include "rules/ComputerMove.hpp"
#include "rules/Random.hpp"

namespace rules {

// The computer's move: no look-ahead and no defence, only the first completing move its scan meets,
// else a random one.
//
// The scan visits filled cells oldest first and each one's neighbours in kDirections order. Next
// to an S, an empty neighbour with an S beyond it takes an O. Next to an O, any filled neighbour
// (S or O alike) makes the cell on the O's other side, if empty, take an S -- which scores nothing
// when that neighbour is an O. The first such move is made, even if a later one would score more.
//
// With nothing found it draws a letter (r in 1..9, S when r < 6, so S five times in nine) and
// then, in that order, the k-th empty cell in enumeration order. Nothing is returned, and nothing
// drawn, only when the board is full. Whether the computer should move at all (its turn, the match
// still on) is the caller's question.
std::optional<ComputerMove> ChooseComputerMove(const Board& board, Random& random);

}  // namespace rules
