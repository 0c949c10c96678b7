#pragma once

#include <optional>

#include "rules/Board.hpp"
#include "rules/ComputerMove.hpp"
#include "rules/Random.hpp"

namespace rules {

// How far the hard computer may look ahead. The defaults keep a move within a few milliseconds on
// the largest board the device offers; tests shrink them to prove that the search always ends.
struct HardComputerLimits {
  // The end-game search starts once this many cells (or fewer) are empty.
  int searchFromEmpty = 16;
  // Positions the end-game search may visit for one move; beyond that it gives up and the move is
  // chosen by the rules of thumb below, as earlier in the match.
  int nodeBudget = 20000;
};

// The computer's stronger move. Unlike ChooseComputerMove it looks at what a move offers the other
// seat:
//  - a scoring move is always taken, the one that starts the longest run of points first;
//  - otherwise it writes a letter that leaves no line for the other seat to complete (no S _ S,
//    S O _ or _ O S in any direction), chosen at random among all such letters;
//  - when every letter gives something away, the one that gives away the fewest points;
//  - near the end of the board an alpha-beta search over the remaining cells decides instead, to
//    win the race over who runs out of safe letters first. It, too, scores where it can and prefers
//    a safe letter; it gives a line away while a safe letter exists only when it has searched to
//    the end and every safe letter loses more.
// Deterministic for a given random source; nothing is returned, and nothing drawn, only on a full
// board. Whether the computer should move at all is the caller's question, as for the other one.
std::optional<ComputerMove> ChooseHardComputerMove(const Board& board, Random& random);
std::optional<ComputerMove> ChooseHardComputerMove(const Board& board, Random& random,
                                                   const HardComputerLimits& limits);

}  // namespace rules
