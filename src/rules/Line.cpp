/*
 * Turns a line's unit step into a picture angle, with opposite steps sharing one because only the
 * axis shows.
 */
#include "rules/Line.hpp"

namespace rules {

int LineRotation(CellIndex dir) {
  if (dir == CellIndex{1, 0} || dir == CellIndex{-1, 0}) return 90;
  if (dir == CellIndex{1, -1} || dir == CellIndex{-1, 1}) return 45;
  if (dir == CellIndex{1, 1} || dir == CellIndex{-1, -1}) return -45;
  return 0;
}

}  // namespace rules
