#pragma once

#include "rules/Board.hpp"
#include "rules/CellIndex.hpp"
#include "rules/Letter.hpp"
#include "rules/Line.hpp"
#include "rules/Outcome.hpp"
#include "rules/PlaceResult.hpp"
#include "rules/Seat.hpp"

namespace rules {

// What one move did, for the caller to draw, send or announce.
struct MoveReport {
  PlaceResult placed = PlaceResult::Placed;
  Seat mover = Seat::None;
  LineList lines;          // in the order to score and draw them
  bool keepsTurn = false;  // the move scored, or was refused (a refused move changes nothing)
  bool boardFull = false;  // the match is over

  bool Accepted() const { return placed == PlaceResult::Placed; }
};

// A match under the SOS rules: whose turn it is, both seats' points, and the result once the board
// is full. Every line a move completes is one point for the mover, whoever wrote the other
// letters; a move that scores keeps the turn, one that does not passes it.
//
// It does not time turns, pause before the end, or choose moves: the match driver and the server
// do that around it.
class Match {
 public:
  Match() = default;
  // A board with letters already on it is taken as it is; points start at zero. A first mover of
  // Seat::None means PlayerOne.
  explicit Match(Board board, Seat firstToMove = Seat::PlayerOne);
  // A match taken up where it stands: the board, the seat to move and the points so far (a
  // negative count is taken as zero). For a driver whose own state is the board on screen.
  Match(Board board, Seat toMove, int playerOnePoints, int playerTwoPoints);

  // The move of the seat whose turn it is.
  MoveReport Play(CellIndex index, Letter letter);

  const Board& GetBoard() const { return board_; }
  Seat ToMove() const { return toMove_; }
  int Score(Seat seat) const;
  bool Over() const { return board_.Full(); }
  Outcome Result() const;

 private:
  Board board_;
  Seat toMove_ = Seat::PlayerOne;
  int playerOneScore_ = 0;
  int playerTwoScore_ = 0;
};

}  // namespace rules
