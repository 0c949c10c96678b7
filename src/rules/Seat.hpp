#pragma once

#include <cstdint>

namespace rules {

// The two sides of a match: PlayerOne is the red seat, PlayerTwo the green one. None marks an empty
// cell's owner, or no winner.
enum class Seat : std::uint8_t { None, PlayerOne, PlayerTwo };

constexpr Seat OtherSeat(Seat seat) {
  switch (seat) {
    case Seat::PlayerOne:
      return Seat::PlayerTwo;
    case Seat::PlayerTwo:
      return Seat::PlayerOne;
    case Seat::None:
      break;
  }
  return Seat::None;
}

}  // namespace rules
