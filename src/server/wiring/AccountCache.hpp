#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "server/core/SharedReads.hpp"
#include "server/store/Store.hpp"

namespace server {

class StoreWorker;

// How long the reads many ask at once are served from memory.
struct AccountCacheSettings {
  // The leaderboard's top rows: read at most once per interval and shared by every asker.
  std::chrono::milliseconds boardInterval{1000};
  // A user's own line and rank, and an account as "DUP" and a bet's balance check read it. This
  // server's own writes to an account refresh it at once; the lifetime bounds what it cannot see:
  // another cluster node's writes, and others' changes to a user's rank.
  std::chrono::milliseconds accountLifetime{2000};
  std::size_t maxAccounts = 100'000;
};

// The store reads players repeat — the leaderboard ("LB"), an account ("DUP", the balance a bet
// checks) — answered from memory where a recent answer is known, else by one store read shared
// by everyone asking for it meanwhile. Balances are exact for the writes that pass through here:
// Wrote() is called with each write's outcome, so a user never sees a balance older than their
// own last write. An answer from memory still waits its turn behind the store jobs posted before
// it, so the answers to one socket keep the order of its requests (one that joins a read under way
// comes with that read). Game thread only. Not the writes, nor the store queue (StoreWorker).
class AccountCache {
 public:
  using Clock = std::chrono::steady_clock;

  // What an account read found; ok false: the store failed (or refused the read).
  struct Found {
    bool ok = false;
    std::optional<User> user;
  };

  explicit AccountCache(StoreWorker& worker);

  void Configure(AccountCacheSettings settings);
  void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  // `done` later on the game thread, never inside the call.
  void Leaderboard(AccountId user, std::function<void(const LeaderboardPage&)> done);
  void FindUser(AccountId id, std::function<void(const Found&)> done);

  // A write changed the account (its balance now `coins`, when known): what is known of it is
  // read again, and the top rows too when the account is or may now be among them.
  void Wrote(AccountId id, std::optional<std::int64_t> coins);

  // Answers given from memory, or by joining a read under way, since start (for metrics).
  std::uint64_t Shared() const { return shared_; }
  // For completions that may land after this cache is gone: empty by then.
  std::weak_ptr<AccountCache*> Handle() const { return self_; }

 private:
  // Key 0 of boards_: the top rows alone.
  static constexpr AccountId kTop = 0;

  void ReadBoard(AccountId user, std::function<void(const LeaderboardPage&)> done);

  StoreWorker& worker_;
  AccountCacheSettings settings_;
  std::function<Clock::time_point()> now_;
  SharedReads<AccountId, LeaderboardPage> boards_;
  SharedReads<AccountId, Found> users_;
  std::uint64_t shared_ = 0;
  // Expires with this object: store completions check it before touching the cache.
  std::shared_ptr<AccountCache*> self_;
};

}  // namespace server
