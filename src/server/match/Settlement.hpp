#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "server/match/MatchPlayer.hpp"

namespace server {

// One seat's money in a match. A robot's bet is the house's money: the store funds it from, and
// pays it back to, the house account.
struct Stake {
  UserId user;
  bool isRobot = false;
};

// Both bets of a new match, to be moved into escrow under the match id in one transaction.
struct EscrowRequest {
  std::string matchId;
  std::int64_t bet = 0;
  std::array<Stake, 2> stakes;
};

// The answer of an escrow. On success `balances` holds each human stake's balance after it (same
// order as the request's stakes; a robot's entry is not read). On failure nothing moved; `shortOf`
// names the humans whose balance did not cover the bet (empty for any other failure, such as a
// store error or an empty house), `reason` says why.
struct EscrowResult {
  bool ok = false;
  std::array<std::int64_t, 2> balances{};
  std::vector<UserId> shortOf;
  // The house could not cover a robot's bet.
  bool houseShort = false;
  std::string reason;
};

enum class SettlementKind {
  Win,   // the winner receives `payout`, the house keeps `rake`
  Tie,   // both bets go back
  Void,  // the match did not count (server stopping, pairing undone): both bets go back
};

// How an escrowed match ends, for the ledger and the win/lose/tie records. It is final: the
// store applies it once per match id, so a retry never pays twice.
struct Settlement {
  std::string matchId;
  std::int64_t bet = 0;
  SettlementKind kind = SettlementKind::Void;
  // "win", "tie", "disconnect", "left", "time_out" or "void": why the match ended.
  std::string reason;
  std::array<Stake, 2> stakes;
  // Index into `stakes` of the winner and loser (Win only).
  int winner = -1;
  int loser = -1;
  std::int64_t payout = 0;
  std::int64_t rake = 0;
  // Lines each seat made, same order as `stakes`.
  std::array<int, 2> scores{};
};

// The answer of a settlement: each human's balance afterwards, for the "UC" push. `storeFailed`
// says the store could not work at all (nothing moved, and the same settlement may be tried
// again), as against a refusal of this settlement.
struct SettlementResult {
  bool ok = false;
  bool storeFailed = false;
  std::vector<std::pair<UserId, std::int64_t>> balances;
  // What the winner was paid, as the store recorded it (0 for a tie or a void).
  std::int64_t winCoins = 0;
  std::string reason;
};

}  // namespace server
