/*
 * Runs a match one move at a time: a move goes to the board first, then the line search counts its
 * points, and that count decides both the score and who moves next. A refused move skips all of
 * this, so turn and scores stay as they were.
 */
#include "rules/Match.hpp"

#include "rules/LineSearch.hpp"

namespace rules {

Match::Match(Board board, Seat firstToMove)
    : board_(board), toMove_(firstToMove == Seat::None ? Seat::PlayerOne : firstToMove) {}

Match::Match(Board board, Seat toMove, int playerOnePoints, int playerTwoPoints) : Match(board, toMove) {
  playerOneScore_ = playerOnePoints > 0 ? playerOnePoints : 0;
  playerTwoScore_ = playerTwoPoints > 0 ? playerTwoPoints : 0;
}

MoveReport Match::Play(CellIndex index, Letter letter) {
  MoveReport report;
  report.mover = toMove_;
  report.placed = board_.Place(index, letter, toMove_);
  if (report.Accepted()) {
    // The search reads the letter from the board, so it has to follow a successful Place.
    report.lines = FindLines(board_, index);
    const int points = static_cast<int>(report.lines.Size());
    (toMove_ == Seat::PlayerOne ? playerOneScore_ : playerTwoScore_) += points;
    if (points == 0) toMove_ = OtherSeat(toMove_);
  }
  report.keepsTurn = toMove_ == report.mover;
  report.boardFull = board_.Full();
  return report;
}

int Match::Score(Seat seat) const {
  switch (seat) {
    case Seat::PlayerOne:
      return playerOneScore_;
    case Seat::PlayerTwo:
      return playerTwoScore_;
    case Seat::None:
      break;
  }
  return 0;
}

Outcome Match::Result() const {
  if (!Over()) return Outcome::InProgress;
  return OutcomeOfPoints(playerOneScore_, playerTwoScore_);
}

}  // namespace rules
