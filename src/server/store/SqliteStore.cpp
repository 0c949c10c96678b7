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

struct SqliteStoreParts {
  SqliteStoreParts(const std::filesystem::path& file, StoreSettings settings)
      : db(file), core(db, std::move(settings)) {}

  // One operation, once: writers take turns on the whole database (BEGIN IMMEDIATE), so there is
  // no lost race to run it again after.
  template <class F>
  auto Run(F&& operation) -> decltype(operation()) {
    return operation();
  }

  sqlite::Db db;
  StoreCore<SqliteSql> core;
  // Mark(): the tables, each after those it refers to.
  std::vector<std::string> marked;
};

template class SqlStore<SqliteStoreParts>;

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
  return Ready(std::make_unique<SqliteStoreParts>(file, std::move(settings)));
}

std::unique_ptr<SqliteStore> SqliteStore::OpenImage(const std::vector<unsigned char>& image, StoreSettings settings) {
  auto parts = std::make_unique<SqliteStoreParts>(":memory:", std::move(settings));
  parts->db.Deserialize(image);
  return Ready(std::move(parts));
}

std::vector<unsigned char> SqliteStore::Image() { return impl_->db.Serialize(); }

std::unique_ptr<SqliteStore> SqliteStore::Ready(std::unique_ptr<SqliteStoreParts> parts) {
  parts->db.Exec("PRAGMA journal_mode = WAL");
  // FULL: every commit reaches the disk before it counts, so a crash or power loss keeps it.
  parts->db.Exec("PRAGMA synchronous = FULL");
  parts->db.Exec("PRAGMA foreign_keys = ON");
  parts->db.Exec("PRAGMA busy_timeout = 5000");
  sqlite::MigrateSchema(parts->db);
  parts->core.EnsureHouse();
  return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(parts)));
}

SqliteStore::SqliteStore(std::unique_ptr<SqliteStoreParts> parts) : SqlStore(std::move(parts)) {}
SqliteStore::~SqliteStore() = default;

int SqliteStore::SchemaVersion() { return sqlite::kSchemaVersion; }

}  // namespace server
