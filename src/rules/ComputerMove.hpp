#pragma once

#include "rules/CellIndex.hpp"
#include "rules/Letter.hpp"

namespace rules {

// The letter the computer writes and where; the caller plays it like any other move.
struct ComputerMove {
  CellIndex cell;
  Letter letter = Letter::None;

  friend constexpr bool operator==(ComputerMove, ComputerMove) = default;
};

}  // namespace rules
