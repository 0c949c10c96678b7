#pragma once

#include <string>
#include <vector>

#include "game/board/CubeIndex.hpp"

namespace game {

// A running online match as the board takes it back after a new sign-in: the letters in the order
// they were played and the lines, each with the seat tag ("PlayerOne" / "PlayerTwo") of the player
// who wrote it, both scores, whose turn it is and how much of it is left. Seat tags are the
// device's own seats, which the online handlers have already matched to the server's players.
//
// It is plain data, checked before it is made: it is not the server's message (MatchState) and it
// decides nothing.
struct RestoredMatch {
  struct Letter {
    CubeIndex cell;
    std::string selector;  // "S_Selector" or "O_Selector"
    std::string seat;
  };
  struct Line {
    CubeIndex centre;  // the line's O
    CubeIndex dir;
    std::string seat;
  };

  std::vector<Letter> letters;
  std::vector<Line> lines;
  int playerOneScore = 0;
  int playerTwoScore = 0;
  std::string moverSeat;     // whose turn runs
  float turnSeconds = 0.f;   // a turn's whole length
  float secondsLeft = 0.f;   // what is left of the running one
};

}  // namespace game
