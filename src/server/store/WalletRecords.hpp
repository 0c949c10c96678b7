#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/AccountId.hpp"

namespace server {

// Ledger reasons: the kinds of coin movement. A reference is unique per (reason, reference, user).
namespace reason {
inline constexpr std::string_view kStart = "start";      // a new account's start balance
inline constexpr std::string_view kEscrow = "escrow";    // a bet moved into a match pot
inline constexpr std::string_view kWin = "win";          // the pot less rake to the winner
inline constexpr std::string_view kRake = "rake";        // the house's share of a won pot
inline constexpr std::string_view kRefund = "refund";    // a bet back: tie, or a voided match
inline constexpr std::string_view kBonus = "bonus";      // the daily bonus
inline constexpr std::string_view kVideo = "video";      // a watched reward video
inline constexpr std::string_view kAdmin = "admin";      // an operator's grant or correction
}  // namespace reason

// A user's balance after a change, for the "UC" pushes.
struct SeatBalance {
  AccountId user = 0;
  std::int64_t coins = 0;
  bool isRobot = false;  // no "UC" for a robot
};

// One ledger row, for the operator's view of an account.
struct LedgerEntry {
  std::int64_t delta = 0;
  std::string reason;
  std::string reference;
  std::string note;
  std::int64_t at = 0;  // Unix seconds
};

// Both bets of a match, moved into its pot in one transaction. A robot seat's bet is paid by the
// house. matchId is chosen by the caller ([A-Za-z0-9_-]{1,64}) and is the reference of every
// ledger row of the match. rakePercent (0..100) of the pot goes to the house when the match is won.
struct MatchStake {
  std::string matchId;
  std::int64_t bet = 0;
  std::array<AccountId, 2> seats{};
  int rakePercent = 10;
};

enum class EscrowStatus {
  Failed,
  Ok,
  CannotPay,    // a seat (or the house, for a robot seat) lacks the bet: nothing moved
  UnknownUser,
  BadRequest,   // bad match id, bet not positive, the same user twice, two robots, the house
  MatchExists,  // this match id was used before: nothing moved
};

struct EscrowReceipt {
  EscrowStatus status = EscrowStatus::Failed;
  // For CannotPay: the seat (0 or 1) that could not pay.
  int seat = -1;
  // Each seat's own balance after the escrow (a robot's does not move: the house paid its bet).
  std::array<SeatBalance, 2> balances{};
};

// The end of a match played out (or decided by a forfeit): winner empty for a tie.
struct MatchSettlement {
  std::string matchId;
  std::optional<AccountId> winner;
};

enum class CloseStatus {
  Failed,
  Ok,
  AlreadyClosed,  // settled or voided before: nothing moved (a retry is harmless)
  UnknownMatch,
  BadRequest,     // winner is not a seat of the match
};

// The result of settling or voiding a match: what the winner gained ("wincoins"; 0 for a tie or a
// void) and both seats' balances afterwards (for "UC").
struct CloseResult {
  CloseStatus status = CloseStatus::Failed;
  std::int64_t winCoins = 0;
  std::array<SeatBalance, 2> balances{};
};

// A balance that differs from the sum of its ledger rows.
struct LedgerMismatch {
  AccountId user = 0;
  std::int64_t balance = 0;
  std::int64_t ledgerSum = 0;
};

// The ledger audit: every balance equals its ledger sum, none is negative, and the coins held in
// running matches equal the escrow rows not yet paid out.
struct LedgerCheck {
  bool ok = false;
  std::int64_t accounts = 0;
  std::int64_t rows = 0;
  std::int64_t heldInMatches = 0;
  std::vector<LedgerMismatch> mismatches;
  std::int64_t negativeBalances = 0;
  std::vector<std::string> unbalancedMatches;
};

enum class GrantStatus {
  Failed,
  Ok,
  Duplicate,      // this reference was granted to this user before: nothing moved
  UnknownUser,
  WouldGoNegative,
  TooLarge,       // the balance would pass kMaxCoins
  BadRequest,     // zero amount, empty note, or a reference that is not clean text
};

struct GrantResult {
  GrantStatus status = GrantStatus::Failed;
  std::int64_t coins = 0;
  std::string reference;  // the reference used (generated when none was given)
};

// The largest balance a grant may create: balances travel to the client as 32-bit integers.
inline constexpr std::int64_t kMaxCoins = 2'000'000'000;

}  // namespace server
