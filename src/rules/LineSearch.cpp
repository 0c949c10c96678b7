/*
 * Finds the lines a freshly written letter completes by stepping from it to each neighbour,
 * working out the third cell from that step, and keeping the line if an S stands there.
 */
#include "rules/LineSearch.hpp"

namespace rules {

namespace {

// The half of the directions an O scans; the other half is each one's opposite.
bool IsForward(CellIndex d) {
  return d == CellIndex{1, 0} || d == CellIndex{1, 1} || d == CellIndex{0, 1} || d == CellIndex{-1, 1};
}

}  // namespace

LineList FindLines(const Board& board, CellIndex placed) {
  LineList lines;
  const Letter letter = board.LetterAt(placed);
  if (letter == Letter::None) return lines;

  for (CellIndex neighbour : board.Neighbours(placed)) {
    const Letter next = board.LetterAt(neighbour);
    if (next == Letter::None) continue;
    const CellIndex d = neighbour - placed;

    CellIndex far;
    CellIndex centre;
    if (letter == Letter::S && next == Letter::O) {
      far = neighbour + d;
      centre = neighbour;
    } else if (letter == Letter::O && next == Letter::S && IsForward(d)) {
      far = placed - d;
      centre = placed;
    } else {
      continue;
    }
    // For an S at (0,0) with an O at (1,0), d is (1,0), far is (2,0) and the centre is (1,0).
    if (board.LetterAt(far) == Letter::S) lines.PushBack({centre, d});
  }
  return lines;
}

}  // namespace rules
