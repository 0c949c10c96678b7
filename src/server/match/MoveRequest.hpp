#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "rules/CellIndex.hpp"
#include "rules/Letter.hpp"

namespace server {

// A move as a client sends it in "MOU": {"cellIndex": "[x,y]", "cellType": "S" or "O"}. The cell
// index is a string holding the JSON array, as the client writes it; a real array is refused.
// Whether the cell is on the board and empty is the referee's question.
struct MoveRequest {
  rules::CellIndex cell;
  rules::Letter letter = rules::Letter::None;
};

// The move, or nothing with `why` saying what was wrong.
std::optional<MoveRequest> ParseMoveRequest(const nlohmann::ordered_json& data, std::string& why);

}  // namespace server
