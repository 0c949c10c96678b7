#pragma once

#include <cstdint>

namespace rules {

// Why Board::Place took or refused a move. A refused move leaves the board untouched.
enum class PlaceResult : std::uint8_t {
  Placed,
  OutsideBoard,
  CellFilled,
  NoLetter,  // Letter::None is not something a player writes
  NoSeat,    // every letter belongs to one of the two seats
};

}  // namespace rules
