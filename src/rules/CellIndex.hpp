#pragma once

#include <cstdint>

namespace rules {

// A board coordinate, also used as an offset between two cells. x is the column counted from the
// left, y the row counted from the bottom. It says nothing about whether a board contains it.
struct CellIndex {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend constexpr CellIndex operator+(CellIndex a, CellIndex b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr CellIndex operator-(CellIndex a, CellIndex b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr bool operator==(CellIndex, CellIndex) = default;
};

}  // namespace rules
