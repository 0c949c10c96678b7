#pragma once

#include <memory>
#include <string>

#include "server/store/PostgresLimits.hpp"
#include "server/store/SqlStore.hpp"
#include "server/store/StoreSettings.hpp"

namespace server {

// The connection, the store's rules over it and the counts of its retries (PostgresStore.cpp).
struct PostgresStoreParts;
extern template class SqlStore<PostgresStoreParts>;

// The store on a PostgreSQL database, for several servers sharing one database. The same tables,
// rules and results as SqliteStore; every statement prepared, every value bound.
//
// Servers running at once never break the ledger: each operation is one transaction; a balance
// changes only by a conditional update (coins + delta >= 0) beside its ledger row, whose unique
// reference refuses a duplicate; the account or match row an operation decides from is locked
// (SELECT ... FOR UPDATE), so a second server doing the same waits and then sees the first one's
// result. One that loses a race (a deadlock, the same new account or match inserted at once) is
// run again whole, up to kAttempts times, before it fails as a StoreError. A lost
// connection fails the operation under way (its outcome is the database's: committed or not, a
// retried request is refused by the ledger's unique references) and is reconnected by the next.
//
// Not thread-safe: one thread at a time (StoreWorker gives it its own), one connection each.
class PostgresStore final : public SqlStore<PostgresStoreParts> {
 public:
  static constexpr int kAttempts = 20;

  // Connects (postgres:// URL or conninfo), migrates the schema and makes sure the house account
  // exists. Throws StoreError.
  static std::unique_ptr<PostgresStore> Open(const std::string& url, StoreSettings settings);
  static std::unique_ptr<PostgresStore> Open(const std::string& url, StoreSettings settings, PostgresLimits limits);
  ~PostgresStore() override;

  // The schema version this build writes.
  static int SchemaVersion();

  // Transactions run again after losing a race, by SQLSTATE, since the store opened.
  StoreRetries Retries() const override;

 private:
  explicit PostgresStore(std::unique_ptr<PostgresStoreParts> parts);
};

}  // namespace server
