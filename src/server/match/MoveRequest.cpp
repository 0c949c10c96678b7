/*
 * Checks a client's move from the outside in: the object, the cell text, its two integers, then
 * the letter. The first step that fails writes `why` and ends the parse; on success `why` is left
 * untouched. Coordinates are held only to the 32-bit range here, so "[-1,900]" passes.
 */
#include "server/match/MoveRequest.hpp"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace server {
namespace {

// Longer than any "[x,y]" of two 32-bit integers with some spaces: not worth parsing.
constexpr std::size_t kMaxCellText = 48;

// The JSON library counts unsigned values as integers too, so the unsigned case must come first:
// read as int64, 18446744073709551615 would become -1 and pass the range check. A float such as
// 3.0 gives nothing.
std::optional<std::int32_t> SmallInt(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

}  // namespace

std::optional<MoveRequest> ParseMoveRequest(const nlohmann::ordered_json& data, std::string& why) {
  if (!data.is_object()) {
    why = "data is not an object";
    return std::nullopt;
  }
  const auto cellIt = data.find("cellIndex");
  if (cellIt == data.end() || !cellIt->is_string()) {
    why = "cellIndex missing or not a string";
    return std::nullopt;
  }
  const auto& cellText = cellIt->get_ref<const std::string&>();
  if (cellText.size() > kMaxCellText) {
    why = "cellIndex too long";
    return std::nullopt;
  }
  // With exceptions turned off, malformed text yields a discarded value, which is no array and so
  // fails the next check instead of throwing.
  const nlohmann::json cell = nlohmann::json::parse(cellText, nullptr, false);
  if (!cell.is_array() || cell.size() != 2) {
    why = "cellIndex is not a pair [x,y]";
    return std::nullopt;
  }
  const auto x = SmallInt(cell[0]);
  const auto y = SmallInt(cell[1]);
  if (!x || !y) {
    why = "cellIndex holds no integers";
    return std::nullopt;
  }
  const auto typeIt = data.find("cellType");
  if (typeIt == data.end() || !typeIt->is_string()) {
    why = "cellType missing or not a string";
    return std::nullopt;
  }
  const auto& type = typeIt->get_ref<const std::string&>();
  rules::Letter letter = rules::Letter::None;
  if (type == "S") {
    letter = rules::Letter::S;
  } else if (type == "O") {
    letter = rules::Letter::O;
  } else {
    why = "cellType is neither S nor O";
    return std::nullopt;
  }
  return MoveRequest{{*x, *y}, letter};
}

}  // namespace server
