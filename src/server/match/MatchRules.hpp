#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// How strongly robots play. Hard is the rules' stronger computer (it scores where it can and
// gives nothing away it can help), the house's default, since a robot that loses to any greedy
// player is a tap for the house's coins; Normal is the computer as the game's own opponent
// plays; Weak makes a random legal move instead, part of the time (MatchRules::weakRandomPercent).
enum class RobotStrength { Hard, Normal, Weak };

// "hard", "normal" or "weak", as the config file spells them.
std::optional<RobotStrength> ParseRobotStrength(std::string_view text);
std::string_view RobotStrengthName(RobotStrength strength);

// The rules of the house for online matches: rooms, clocks, robots and the rake. Every member has
// the default the server runs with when its config says nothing; the config maps onto it.
struct MatchRules {
  using Duration = std::chrono::milliseconds;

  // The rooms, by bet. A bet is also the escrow each player puts in.
  std::vector<std::int64_t> bets{100, 500, 1000};
  // The one board the client builds: "boardSize" of "WR" must read "[7,7]".
  int boardSide = 7;
  // Length of one turn; sent in "TST" as "timer" in seconds.
  Duration turn{10'000};
  // A player whose turn runs out this many times in a row loses the match ("time_out"); 0: never.
  int timeOutsToLose = 2;
  // How long a player waits in a queue for a human before a robot takes the seat.
  Duration robotWait{10'000};
  // A robot thinks for a random time in [robotPauseMin, robotPauseMax] before each move.
  Duration robotPauseMin{1'500};
  Duration robotPauseMax{4'000};
  RobotStrength robotStrength = RobotStrength::Hard;
  // For a Weak robot: the share of its moves, in percent, that are random legal moves.
  int weakRandomPercent = 50;
  // The house's share of the pot (both bets), in percent, taken from the winner's payout.
  int rakePercent = 10;
  // The client's lead-in between "GST" and the playing screen; the first "TST" waits for it, and
  // for leadInSlack more, so that it never reaches a client whose board is not open yet (the
  // message's way and the client's frame both take a little).
  Duration leadIn{5'500};
  Duration leadInSlack{500};
  // How long a player whose connection dropped during a match keeps the seat for signing in again
  // (the turn clock runs on meanwhile); zero: a dropped connection loses the match at once.
  Duration rejoin{0};

  bool HasRoom(std::int64_t bet) const;
  // Both bets.
  std::int64_t Pot(std::int64_t bet) const { return 2 * bet; }
  // The house's share of the pot, rounded down.
  std::int64_t Rake(std::int64_t bet) const { return Pot(bet) * rakePercent / 100; }
  // What the winner receives: the pot less the rake (bet 100, rake 10 %: 180).
  std::int64_t Payout(std::int64_t bet) const { return Pot(bet) - Rake(bet); }
  // The text "WR" must carry as "boardSize": "[7,7]" for the default board.
  std::string BoardSizeText() const;
};

}  // namespace server
