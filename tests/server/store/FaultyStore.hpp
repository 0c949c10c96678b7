#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "server/store/Store.hpp"
#include "server/store/StoreError.hpp"

namespace server::test {

// A store whose disk can fail on demand: while `down` is set every call throws StoreError, as the
// SQLite store does when its file turns read-only or the disk is full, and nothing reaches the
// real store underneath. It also counts the reads players repeat that reach it.
class FaultyStore final : public Store {
 public:
  // Reads that reached the store (written on the store's thread).
  struct Reads {
    std::atomic<int> leaderboards{0};
    std::atomic<int> users{0};
  };

  FaultyStore(std::unique_ptr<Store> inner, std::shared_ptr<std::atomic<bool>> down,
              std::shared_ptr<Reads> reads = std::make_shared<Reads>())
      : inner_(std::move(inner)), down_(std::move(down)), reads_(std::move(reads)) {}

  SignInResult SignIn(const SignInForm& form, bool mayCreate = true) override { return Guard().SignIn(form, mayCreate); }
  std::optional<User> FindUser(AccountId id) override {
    ++reads_->users;
    return Guard().FindUser(id);
  }
  std::optional<User> EnsureRobot(const RobotSeed& seed) override { return Guard().EnsureRobot(seed); }
  std::vector<User> Robots() override { return Guard().Robots(); }
  User House() override { return Guard().House(); }
  EscrowReceipt Escrow(const MatchStake& stake) override { return Guard().Escrow(stake); }
  CloseResult Settle(const MatchSettlement& settlement) override { return Guard().Settle(settlement); }
  CloseResult Void(std::string_view matchId) override { return Guard().Void(matchId); }
  std::vector<std::string> VoidRunningMatches() override { return Guard().VoidRunningMatches(); }
  GrantResult Grant(AccountId user, std::int64_t amount, std::string_view note, std::string_view reference) override {
    return Guard().Grant(user, amount, note, reference);
  }
  std::vector<LedgerEntry> RecentLedger(AccountId user, int limit) override { return Guard().RecentLedger(user, limit); }
  LedgerCheck CheckLedger() override { return Guard().CheckLedger(); }
  LeaderboardPage GetLeaderboard(AccountId user) override {
    ++reads_->leaderboards;
    return Guard().GetLeaderboard(user);
  }
  std::optional<BonusState> Bonus(AccountId user) override { return Guard().Bonus(user); }
  BonusClaim ClaimBonus(AccountId user) override { return Guard().ClaimBonus(user); }
  std::optional<VideoState> Video(AccountId user) override { return Guard().Video(user); }
  VideoCredit CreditVideo(AccountId user, std::string_view eventId) override {
    return Guard().CreditVideo(user, eventId);
  }

 private:
  // The flag is read once, before the inner call starts. Setting it during a call does not
  // interrupt that call; the next one throws. A new override must go through here too, or it would
  // keep working while the store is meant to be down.
  Store& Guard() {
    if (down_->load()) throw StoreError("database or disk is full");
    return *inner_;
  }

  std::unique_ptr<Store> inner_;
  std::shared_ptr<std::atomic<bool>> down_;
  std::shared_ptr<Reads> reads_;
};

}  // namespace server::test
