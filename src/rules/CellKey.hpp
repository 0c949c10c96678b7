#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/CellIndex.hpp"

namespace rules {

// The text form "[x,y]" that keys every map of cells in the game and on the wire, e.g. "[3,0]" or
// "[-1,2]": plain decimal, no spaces.
std::string CellKey(CellIndex index);

// The inverse of CellKey, and strict about it: only text that CellKey could have written is
// accepted, so "[3, 0]", "3,0", "[03,0]", "[+3,0]" and values beyond 32 bits give nothing.
std::optional<CellIndex> ParseCellKey(std::string_view text);

}  // namespace rules
