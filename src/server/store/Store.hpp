#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/AccountRecords.hpp"
#include "server/store/ServiceRecords.hpp"
#include "server/store/AccountId.hpp"
#include "server/store/WalletRecords.hpp"

namespace server {

// Transactions a store ran again after they lost a race with another server, by SQLSTATE, since
// it opened; `exhausted`: operations that lost every try and failed.
struct StoreRetries {
  std::uint64_t deadlocks = 0;          // 40P01
  std::uint64_t serialization = 0;      // 40001
  std::uint64_t uniqueViolations = 0;   // 23505
  std::uint64_t exhausted = 0;
};

// The server's persistent state: accounts, the ledger wallet, matches' escrow, the daily bonus and
// reward videos. Synchronous: every method is one transaction, so it either happens whole or not
// at all, and runs on the store's own thread (StoreWorker), never the game thread.
//
// Coins move only through the ledger: each change of a balance is one ledger row (user, delta,
// reason, reference) written in the same transaction, a reference is unique per (reason,
// reference, user) so a retried request never pays twice, and no balance goes below zero.
//
// Rule outcomes come back as statuses in the results. A store that cannot work at all throws
// StoreError. A default-constructed result always reads as Failed.
class Store {
 public:
  virtual ~Store() = default;

  // --- accounts ---
  // Finds the account by (login type, login key) or creates it with the start balance as a
  // ledger grant; then applies the form's name and picture where they pass validation.
  // `mayCreate` false: a login with no account is refused (NewAccountRefused), nothing is made.
  virtual SignInResult SignIn(const SignInForm& form, bool mayCreate = true) = 0;
  virtual std::optional<User> FindUser(AccountId id) = 0;
  // The robot with this key, created with the seed's name and picture when missing.
  virtual std::optional<User> EnsureRobot(const RobotSeed& seed) = 0;
  virtual std::vector<User> Robots() = 0;
  virtual User House() = 0;

  // --- wallet ---
  // Moves both bets into the match's pot, or nothing when either cannot pay.
  virtual EscrowReceipt Escrow(const MatchStake& stake) = 0;
  // Win: the pot less rake to the winner, the rake to the house. Tie: both bets back. Updates the
  // win/lose/tie counts. Robot seats are paid through the house.
  virtual CloseResult Settle(const MatchSettlement& settlement) = 0;
  // Ends a running match without a result: both bets back, counts untouched.
  virtual CloseResult Void(std::string_view matchId) = 0;
  // Voids every match of this node (StoreSettings::node) still running (for start-up after a
  // crash); returns their ids.
  virtual std::vector<std::string> VoidRunningMatches() = 0;
  // An operator's grant (or, negative, correction) with a note; reference empty: one is made.
  virtual GrantResult Grant(AccountId user, std::int64_t amount, std::string_view note,
                            std::string_view reference) = 0;
  // The user's latest ledger rows, newest first.
  virtual std::vector<LedgerEntry> RecentLedger(AccountId user, int limit) = 0;
  virtual LedgerCheck CheckLedger() = 0;

  // --- services ---
  virtual LeaderboardPage GetLeaderboard(AccountId user) = 0;
  virtual std::optional<BonusState> Bonus(AccountId user) = 0;
  virtual BonusClaim ClaimBonus(AccountId user) = 0;
  virtual std::optional<VideoState> Video(AccountId user) = 0;
  // Pays one watched video, once per event id, while the window has a slot left.
  virtual VideoCredit CreditVideo(AccountId user, std::string_view eventId) = 0;

  // --- metrics ---
  // Safe from any thread. A store alone on its database never retries.
  virtual StoreRetries Retries() const { return {}; }
};

}  // namespace server
