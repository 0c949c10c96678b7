#include "game/board/CubeIndex.hpp"

#include "rules/CellKey.hpp"

namespace game {

std::int32_t CubeIndex::GetHashCode() const {
  const auto hx = static_cast<std::uint32_t>(x);
  const auto hy = static_cast<std::uint32_t>(y);
  // The shift is on the signed value so that it extends the sign; the sums wrap as unsigned.
  const auto shifted = static_cast<std::uint32_t>(x >> 2);
  const std::uint32_t mixed = hy + hx * 64u + shifted + 663608960u;
  return static_cast<std::int32_t>(hx ^ mixed);
}

std::string CubeIndex::ToString() const { return rules::CellKey(ToRules()); }

}  // namespace game
