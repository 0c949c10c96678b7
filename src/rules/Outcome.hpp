#pragma once

#include <cstdint>

namespace rules {

// How a match stands: running while any cell is empty, then decided by the points alone.
enum class Outcome : std::uint8_t { InProgress, PlayerOneWins, PlayerTwoWins, Draw };

}  // namespace rules
