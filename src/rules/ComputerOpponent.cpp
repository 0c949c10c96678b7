#include "rules/ComputerOpponent.hpp"

#include <algorithm>

namespace rules {

namespace {

std::optional<ComputerMove> FindCompletingMove(const Board& board) {
  for (CellIndex cell : board.FilledInOrder()) {
    const Letter letter = board.LetterAt(cell);
    for (CellIndex neighbour : board.Neighbours(cell)) {
      const CellIndex step = neighbour - cell;
      if (letter == Letter::S && board.IsEmpty(neighbour)) {
        if (board.LetterAt(neighbour + step) == Letter::S) return ComputerMove{neighbour, Letter::O};
      } else if (letter == Letter::O && !board.IsEmpty(neighbour)) {
        const CellIndex opposite = cell - step;
        if (board.IsEmpty(opposite)) return ComputerMove{opposite, Letter::S};
      }
    }
  }
  return std::nullopt;
}

std::optional<ComputerMove> RandomMove(const Board& board, Random& random) {
  const int emptyCount = board.EmptyCount();
  if (emptyCount == 0) return std::nullopt;
  // The letter is drawn before the cell; a seeded game replays only if this order holds.
  const Letter letter = random.Range(1, 10) < 6 ? Letter::S : Letter::O;
  // A source that strays out of range is held to it rather than trusted.
  const int k = std::clamp(random.Range(0, emptyCount), 0, emptyCount - 1);
  return ComputerMove{*board.EmptyAt(k), letter};
}

}  // namespace

std::optional<ComputerMove> ChooseComputerMove(const Board& board, Random& random) {
  if (auto completing = FindCompletingMove(board)) return completing;
  return RandomMove(board, random);
}

}  // namespace rules
