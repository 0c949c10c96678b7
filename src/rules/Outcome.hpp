#pragma once

#include <cstdint>

namespace rules {

// How a match stands: running while any cell is empty, then decided by the points alone.
enum class Outcome : std::uint8_t { InProgress, PlayerOneWins, PlayerTwoWins, Draw };

// The result the points give once a match is over: more points win, equal points draw.
constexpr Outcome OutcomeOfPoints(int playerOnePoints, int playerTwoPoints) {
  if (playerOnePoints > playerTwoPoints) return Outcome::PlayerOneWins;
  if (playerTwoPoints > playerOnePoints) return Outcome::PlayerTwoWins;
  return Outcome::Draw;
}

}  // namespace rules
