#include "rules/CellKey.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace rules {

// Built by appending: g++ 12 in Release warns falsely (-Wrestrict) on "literal" + std::string&&.
std::string CellKey(CellIndex index) {
  std::string key(1, '[');
  key.append(std::to_string(index.x)).append(1, ',').append(std::to_string(index.y)).append(1, ']');
  return key;
}

std::optional<CellIndex> ParseCellKey(std::string_view text) {
  if (text.size() < 5 || text.front() != '[' || text.back() != ']') return std::nullopt;
  const char* const end = text.data() + text.size() - 1;  // the closing bracket

  CellIndex index;
  auto [afterX, xError] = std::from_chars(text.data() + 1, end, index.x);
  if (xError != std::errc{} || afterX == end || *afterX != ',') return std::nullopt;
  auto [afterY, yError] = std::from_chars(afterX + 1, end, index.y);
  if (yError != std::errc{} || afterY != end) return std::nullopt;

  // from_chars still takes leading zeros and "-0"; the round trip rejects every non-canonical form.
  if (CellKey(index) != text) return std::nullopt;
  return index;
}

}  // namespace rules
