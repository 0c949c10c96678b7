#pragma once

#include <array>

#include "rules/CellIndex.hpp"

namespace rules {

// The eight neighbour offsets in the one order every neighbour scan follows. The line search and
// the computer's scan both depend on it: it decides which line is drawn first and which of two
// equally good computer moves is made, so the order must never change.
inline constexpr std::array<CellIndex, 8> kDirections = {{
    {0, 1},    // up
    {0, -1},   // down
    {1, 0},    // right
    {-1, 0},   // left
    {1, 1},    // up-right
    {-1, -1},  // down-left
    {1, -1},   // down-right
    {-1, 1},   // up-left
}};

}  // namespace rules
