#pragma once

#include <string_view>

namespace game {

// The fixed tags of the board. A cell's tag is its occupancy: EmptyCell while free, then the tag of
// the seat that wrote its letter. PlayerOne is the red seat, PlayerTwo the green one. Player is not
// a tag but the object name of every placed letter.
struct AllTags {
  static constexpr std::string_view PlayerOne = "PlayerOne";
  static constexpr std::string_view PlayerTwo = "PlayerTwo";
  static constexpr std::string_view EmptyCell = "EmptyCell";
  static constexpr std::string_view Player = "Player";
};

// The letters as the game carries them: the tags of the two letter buttons. The empty text means
// that no letter has been chosen.
struct Selectors {
  static constexpr std::string_view S = "S_Selector";
  static constexpr std::string_view O = "O_Selector";
};

}  // namespace game
