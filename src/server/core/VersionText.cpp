/*
 * Turns dotted version texts into lists of numbers and orders two texts by those lists, parsing
 * both afresh on each comparison.
 */
#include "server/core/VersionText.hpp"

#include <algorithm>
#include <charconv>

namespace server {

std::optional<std::vector<unsigned>> ParseVersion(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::vector<unsigned> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t dot = text.find('.', at);
    const std::string_view part = text.substr(at, dot == std::string_view::npos ? text.npos : dot - at);
    // Refuses "1..2", ".1" and "1.", and keeps a part at 999999 or less.
    if (part.empty() || part.size() > 6) return std::nullopt;
    unsigned n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // from_chars stops at the first non-digit, so the end check is what refuses "1a".
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(n);
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  return parts;
}

int CompareVersions(std::string_view a, std::string_view b) {
  const auto pa = ParseVersion(a);
  const auto pb = ParseVersion(b);
  // Good against bad gives 1, bad against good -1, and two bad texts count as equal.
  if (!pa || !pb) return (pa ? 1 : 0) - (pb ? 1 : 0);
  const std::size_t n = std::max(pa->size(), pb->size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = i < pa->size() ? (*pa)[i] : 0;
    const unsigned y = i < pb->size() ? (*pb)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace server
