#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "server/store/Store.hpp"
#include "server/store/StoreSettings.hpp"

namespace server {

// The embedded store: one SQLite file in WAL mode, prepared statements only (input is always
// bound, never spliced into SQL). The schema is created or migrated on open, by its version
// number (PRAGMA user_version); a file of a newer schema is refused.
//
// Not thread-safe: one thread at a time (StoreWorker gives it its own).
class SqliteStore final : public Store {
 public:
  // Opens (creating when missing) the database file. Throws StoreError.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, StoreSettings settings);
  // A database in memory that starts as a copy of `image` (what Image() gave): for a driver that
  // needs many fresh stores in one state made once (the dispatch fuzzer). Throws StoreError.
  static std::unique_ptr<SqliteStore> OpenImage(const std::vector<unsigned char>& image, StoreSettings settings);
  // The whole database as it stands, as bytes.
  std::vector<unsigned char> Image();
  // Keeps a copy of every table as it stands; Rewind() brings them back to it on the same
  // connection, whose prepared statements stay prepared (far cheaper than opening a copy): for a
  // driver that runs many short sessions from one state (the dispatch fuzzer). Throws StoreError.
  void Mark();
  void Rewind();
  ~SqliteStore() override;

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // The schema version this build writes.
  static int SchemaVersion();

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

 private:
  struct Impl;
  explicit SqliteStore(std::unique_ptr<Impl> impl);
  // The connection's settings, the schema and the house account, on an opened database.
  static std::unique_ptr<SqliteStore> Ready(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
