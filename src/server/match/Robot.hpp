#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "rules/Board.hpp"
#include "rules/ComputerMove.hpp"
#include "server/match/MatchRules.hpp"
#include "server/match/Timers.hpp"

namespace server {

// The player behind a robot seat: on its turn it thinks for a human-like pause, then picks a move
// with the rules' computer (at the house's strength, the hard one by default) and hands it to the referee like any player.
// It knows nothing of messages, money or the clock of the turn; it belongs to its referee and its
// pending move dies with it.
class Robot {
 public:
  using Play = std::function<void(rules::ComputerMove move)>;

  Robot(const MatchRules& rules, Timers& timers, std::uint64_t seed);

  // Its turn on `board`, which must outlive the pending move: after the pause, `play` gets the
  // move chosen on the board as it then stands. Replaces a move still pending.
  void TakeTurn(const rules::Board& board, Play play);
  // Drops a pending move (the turn ended some other way).
  void Stop() { pending_.Cancel(); }
  bool Thinking() const { return pending_.Armed(); }

  // The choice itself, without the pause; nothing only on a full board.
  std::optional<rules::ComputerMove> Choose(const rules::Board& board);
  // A pause drawn from the house's range, kept inside the turn so a robot never times out.
  Timers::Duration NextPause();

 private:
  RobotStrength strength_;
  int weakRandomPercent_;
  Timers::Duration pauseMin_;
  Timers::Duration pauseMax_;
  Timers::Duration turn_;
  std::mt19937_64 random_;
  TimerSlot pending_;
};

}  // namespace server
