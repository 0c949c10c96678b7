#pragma once

#include "rules/CellIndex.hpp"
#include "rules/FixedList.hpp"

namespace rules {

// One S-O-S line: the O in the middle and the step from the move's cell towards the line. The
// direction's sign depends on which end the move was made at; only its axis matters for drawing.
struct Line {
  CellIndex centre;
  CellIndex dir;

  friend constexpr bool operator==(Line, Line) = default;
};

// A single letter completes at most eight lines (an S, one per direction).
using LineList = FixedList<Line, 8>;

// The angle in degrees, counter-clockwise, by which the line picture, drawn vertical when
// unrotated, is turned for a line along dir: 90 horizontal, 0 vertical, 45 for (1,-1) and (-1,1),
// -45 for (1,1) and (-1,-1). Any other dir is left unrotated (0).
int LineRotation(CellIndex dir);

}  // namespace rules
