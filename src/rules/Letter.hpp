#pragma once

#include <cstdint>

namespace rules {

// What a cell holds. None is an empty cell, never a letter a player can write.
enum class Letter : std::uint8_t { None, S, O };

}  // namespace rules
