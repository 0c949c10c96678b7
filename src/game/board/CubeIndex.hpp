#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "rules/CellIndex.hpp"

namespace game {

// An integer board coordinate: x is the column from the left, y the row from the bottom (the
// scene's y axis points up). Also used as the offset between two cells. Its text form, the cell
// key "[x,y]", keys every map of cells in the game. It says nothing about whether a board holds it.
struct CubeIndex {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend CubeIndex operator+(CubeIndex a, CubeIndex b) { return {a.x + b.x, a.y + b.y}; }
  friend CubeIndex operator-(CubeIndex a, CubeIndex b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(CubeIndex, CubeIndex) = default;

  // Equality against a value that may be missing: a missing one is never equal.
  bool Equals(const CubeIndex* other) const { return other != nullptr && *other == *this; }

  // hx ^ (hy + hx * 64 + (hx >> 2) + 663608960) in wrapping 32-bit arithmetic, where a 32-bit
  // integer hashes to itself. Kept bit-exact because other parts of the system rely on it.
  std::int32_t GetHashCode() const;

  // The cell key: "[3,0]", "[-1,2]"; plain decimal, no spaces.
  std::string ToString() const;

  rules::CellIndex ToRules() const { return {x, y}; }
  static CubeIndex FromRules(rules::CellIndex index) { return {index.x, index.y}; }
};

}  // namespace game

template <>
struct std::hash<game::CubeIndex> {
  std::size_t operator()(game::CubeIndex index) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(index.GetHashCode()));
  }
};
