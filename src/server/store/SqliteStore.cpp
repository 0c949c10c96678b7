// The SQLite store: opening the file, and the store's rules over its connection.
#include "server/store/SqliteStore.hpp"

#include <algorithm>

#include "server/store/SqliteDb.hpp"
#include "server/store/SqliteSchema.hpp"
#include "server/store/StoreCoreAccounts.hpp"
#include "server/store/StoreCoreServices.hpp"
#include "server/store/StoreCoreWallet.hpp"
#include "server/store/StoreError.hpp"

namespace server {
namespace {

// The SQLite side of the store's SQL.
struct SqliteSql {
  using Db = sqlite::Db;
  using Statement = sqlite::Statement;
  using Transaction = sqlite::Transaction;
  using ReadTransaction = sqlite::ReadTransaction;
  // users_board serves both the leaderboard's order and its counts: named so the planner never
  // falls back to a scan.
  static constexpr std::string_view kBoardIndex = "INDEXED BY users_board ";
  // No row locks: a writer holds the whole database (BEGIN IMMEDIATE).
  static constexpr std::string_view kForUpdate = "";
  // A number for a grant's generated reference: writers take turns, so the next row id is free.
  static constexpr std::string_view kNextGrantNumber = "SELECT COALESCE(MAX(id), 0) + 1 FROM ledger";
};

}  // namespace

template class StoreCore<SqliteSql>;

struct SqliteStore::Impl {
  Impl(const std::filesystem::path& file, StoreSettings settings) : db(file), core(db, std::move(settings)) {}
  sqlite::Db db;
  StoreCore<SqliteSql> core;
  // Mark(): the tables, each after those it refers to.
  std::vector<std::string> marked;
};

namespace {

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

void SqliteStore::Mark() {
  sqlite::Db& db = impl_->db;
  std::vector<std::pair<std::string, std::vector<std::string>>> pending;  // table, the tables it refers to
  {
    sqlite::Statement tables = db.Prepare("SELECT name FROM main.sqlite_schema WHERE type = 'table' ORDER BY name");
    while (tables.Step()) pending.emplace_back(tables.Text(0), std::vector<std::string>{});
  }
  for (auto& [table, parents] : pending) {
    sqlite::Statement refs = db.Prepare("SELECT \"table\" FROM pragma_foreign_key_list(?1)");
    refs.Bind(1, table);
    while (refs.Step()) {
      if (refs.Text(0) != table) parents.push_back(refs.Text(0));
    }
  }
  std::vector<std::string> order;
  while (!pending.empty()) {
    const auto ready = std::find_if(pending.begin(), pending.end(), [&](const auto& item) {
      return std::all_of(item.second.begin(), item.second.end(), [&](const std::string& parent) {
        return std::find(order.begin(), order.end(), parent) != order.end();
      });
    });
    if (ready == pending.end()) throw StoreError("sqlite mark: the tables refer to each other in a circle");
    order.push_back(ready->first);
    pending.erase(ready);
  }
  db.Exec("ATTACH DATABASE ':memory:' AS mark");
  for (const std::string& table : order) {
    // Under another name: SQLite's own tables (sqlite_sequence) have names no table may take.
    db.Exec("CREATE TABLE mark." + Quoted("copy of " + table) + " AS SELECT * FROM main." + Quoted(table));
  }
  impl_->marked = std::move(order);
}

void SqliteStore::Rewind() {
  sqlite::Db& db = impl_->db;
  sqlite::Transaction rewind(db);
  const std::vector<std::string>& order = impl_->marked;
  for (auto table = order.rbegin(); table != order.rend(); ++table) db.Run("DELETE FROM main." + Quoted(*table));
  for (const std::string& table : order) {
    db.Run("INSERT INTO main." + Quoted(table) + " SELECT * FROM mark." + Quoted("copy of " + table));
  }
  rewind.Commit();
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, StoreSettings settings) {
  return Ready(std::make_unique<Impl>(file, std::move(settings)));
}

std::unique_ptr<SqliteStore> SqliteStore::OpenImage(const std::vector<unsigned char>& image, StoreSettings settings) {
  auto impl = std::make_unique<Impl>(":memory:", std::move(settings));
  impl->db.Deserialize(image);
  return Ready(std::move(impl));
}

std::vector<unsigned char> SqliteStore::Image() { return impl_->db.Serialize(); }

std::unique_ptr<SqliteStore> SqliteStore::Ready(std::unique_ptr<Impl> impl) {
  impl->db.Exec("PRAGMA journal_mode = WAL");
  // FULL: every commit reaches the disk before it counts, so a crash or power loss keeps it.
  impl->db.Exec("PRAGMA synchronous = FULL");
  impl->db.Exec("PRAGMA foreign_keys = ON");
  impl->db.Exec("PRAGMA busy_timeout = 5000");
  sqlite::MigrateSchema(impl->db);
  impl->core.EnsureHouse();
  return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl)));
}

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqliteStore::~SqliteStore() = default;

int SqliteStore::SchemaVersion() { return sqlite::kSchemaVersion; }

SignInResult SqliteStore::SignIn(const SignInForm& form, bool mayCreate) { return impl_->core.SignIn(form, mayCreate); }
std::optional<User> SqliteStore::FindUser(AccountId id) { return impl_->core.FindUser(id); }
std::optional<User> SqliteStore::EnsureRobot(const RobotSeed& seed) { return impl_->core.EnsureRobot(seed); }
std::vector<User> SqliteStore::Robots() { return impl_->core.Robots(); }
User SqliteStore::House() { return impl_->core.House(); }

EscrowReceipt SqliteStore::Escrow(const MatchStake& stake) { return impl_->core.Escrow(stake); }
CloseResult SqliteStore::Settle(const MatchSettlement& settlement) { return impl_->core.Settle(settlement); }
CloseResult SqliteStore::Void(std::string_view matchId) { return impl_->core.Void(matchId); }
std::vector<std::string> SqliteStore::VoidRunningMatches() { return impl_->core.VoidRunningMatches(); }
GrantResult SqliteStore::Grant(AccountId user, std::int64_t amount, std::string_view note, std::string_view reference) {
  return impl_->core.Grant(user, amount, note, reference);
}
std::vector<LedgerEntry> SqliteStore::RecentLedger(AccountId user, int limit) {
  return impl_->core.RecentLedger(user, limit);
}
LedgerCheck SqliteStore::CheckLedger() { return impl_->core.CheckLedger(); }

LeaderboardPage SqliteStore::GetLeaderboard(AccountId user) { return impl_->core.GetLeaderboard(user); }
std::optional<BonusState> SqliteStore::Bonus(AccountId user) { return impl_->core.Bonus(user); }
BonusClaim SqliteStore::ClaimBonus(AccountId user) { return impl_->core.ClaimBonus(user); }
std::optional<VideoState> SqliteStore::Video(AccountId user) { return impl_->core.Video(user); }
VideoCredit SqliteStore::CreditVideo(AccountId user, std::string_view eventId) {
  return impl_->core.CreditVideo(user, eventId);
}

}  // namespace server
