#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/store/Store.hpp"

namespace server {

// The Store operations of a store over SQL, written once for SQLite and PostgreSQL: each one is
// StoreCore's operation of the same name, run through the store's `Run`, which decides what
// happens when its transaction cannot go through (SQLite runs it once; PostgreSQL runs it again
// when it lost a race with another server).
//
// `Parts` is the concrete store's private part, defined in its own file: it holds `core`, the
// StoreCore over its connection, and `Run(operation)`. Each store instantiates this template for
// its parts in that file (the `extern template` beside its class keeps others from doing so).
// Not a store of its own: it opens and migrates nothing.
template <class Parts>
class SqlStore : public Store {
 public:
  ~SqlStore() override;

  SqlStore(const SqlStore&) = delete;
  SqlStore& operator=(const SqlStore&) = delete;

  SignInResult SignIn(const SignInForm& form, bool mayCreate = true) override;
  std::optional<User> FindUser(AccountId id) override;
  std::optional<User> EnsureRobot(const RobotSeed& seed) override;
  std::vector<User> Robots() override;
  User House() override;

  EscrowReceipt Escrow(const MatchStake& stake) override;
  CloseResult Settle(const MatchSettlement& settlement) override;
  CloseResult Void(std::string_view matchId) override;
  std::vector<std::string> VoidRunningMatches() override;
  GrantResult Grant(AccountId user, std::int64_t amount, std::string_view note,
                    std::string_view reference) override;
  std::vector<LedgerEntry> RecentLedger(AccountId user, int limit) override;
  LedgerCheck CheckLedger() override;

  LeaderboardPage GetLeaderboard(AccountId user) override;
  std::optional<BonusState> Bonus(AccountId user) override;
  BonusClaim ClaimBonus(AccountId user) override;
  std::optional<VideoState> Video(AccountId user) override;
  VideoCredit CreditVideo(AccountId user, std::string_view eventId) override;

 protected:
  explicit SqlStore(std::unique_ptr<Parts> parts) : impl_(std::move(parts)) {}

  std::unique_ptr<Parts> impl_;
};

template <class Parts>
SqlStore<Parts>::~SqlStore() = default;

template <class Parts>
SignInResult SqlStore<Parts>::SignIn(const SignInForm& form, bool mayCreate) {
  return impl_->Run([&] { return impl_->core.SignIn(form, mayCreate); });
}
template <class Parts>
std::optional<User> SqlStore<Parts>::FindUser(AccountId id) {
  return impl_->Run([&] { return impl_->core.FindUser(id); });
}
template <class Parts>
std::optional<User> SqlStore<Parts>::EnsureRobot(const RobotSeed& seed) {
  return impl_->Run([&] { return impl_->core.EnsureRobot(seed); });
}
template <class Parts>
std::vector<User> SqlStore<Parts>::Robots() {
  return impl_->Run([&] { return impl_->core.Robots(); });
}
template <class Parts>
User SqlStore<Parts>::House() {
  return impl_->Run([&] { return impl_->core.House(); });
}

template <class Parts>
EscrowReceipt SqlStore<Parts>::Escrow(const MatchStake& stake) {
  return impl_->Run([&] { return impl_->core.Escrow(stake); });
}
template <class Parts>
CloseResult SqlStore<Parts>::Settle(const MatchSettlement& settlement) {
  return impl_->Run([&] { return impl_->core.Settle(settlement); });
}
template <class Parts>
CloseResult SqlStore<Parts>::Void(std::string_view matchId) {
  return impl_->Run([&] { return impl_->core.Void(matchId); });
}
template <class Parts>
std::vector<std::string> SqlStore<Parts>::VoidRunningMatches() {
  return impl_->Run([&] { return impl_->core.VoidRunningMatches(); });
}
template <class Parts>
GrantResult SqlStore<Parts>::Grant(AccountId user, std::int64_t amount, std::string_view note,
                                   std::string_view reference) {
  return impl_->Run([&] { return impl_->core.Grant(user, amount, note, reference); });
}
template <class Parts>
std::vector<LedgerEntry> SqlStore<Parts>::RecentLedger(AccountId user, int limit) {
  return impl_->Run([&] { return impl_->core.RecentLedger(user, limit); });
}
template <class Parts>
LedgerCheck SqlStore<Parts>::CheckLedger() {
  return impl_->Run([&] { return impl_->core.CheckLedger(); });
}

template <class Parts>
LeaderboardPage SqlStore<Parts>::GetLeaderboard(AccountId user) {
  return impl_->Run([&] { return impl_->core.GetLeaderboard(user); });
}
template <class Parts>
std::optional<BonusState> SqlStore<Parts>::Bonus(AccountId user) {
  return impl_->Run([&] { return impl_->core.Bonus(user); });
}
template <class Parts>
BonusClaim SqlStore<Parts>::ClaimBonus(AccountId user) {
  return impl_->Run([&] { return impl_->core.ClaimBonus(user); });
}
template <class Parts>
std::optional<VideoState> SqlStore<Parts>::Video(AccountId user) {
  return impl_->Run([&] { return impl_->core.Video(user); });
}
template <class Parts>
VideoCredit SqlStore<Parts>::CreditVideo(AccountId user, std::string_view eventId) {
  return impl_->Run([&] { return impl_->core.CreditVideo(user, eventId); });
}

}  // namespace server
