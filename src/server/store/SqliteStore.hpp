#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "server/store/SqlStore.hpp"
#include "server/store/StoreSettings.hpp"

namespace server {

// The connection and the store's rules over it (SqliteStore.cpp).
struct SqliteStoreParts;
extern template class SqlStore<SqliteStoreParts>;

// The embedded store: one SQLite file in WAL mode, prepared statements only (input is always
// bound, never spliced into SQL). The schema is created or migrated on open, by its version
// number (PRAGMA user_version); a file of a newer schema is refused.
//
// Not thread-safe: one thread at a time (StoreWorker gives it its own).
class SqliteStore final : public SqlStore<SqliteStoreParts> {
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

  // The schema version this build writes.
  static int SchemaVersion();

 private:
  explicit SqliteStore(std::unique_ptr<SqliteStoreParts> parts);
  // The connection's settings, the schema and the house account, on an opened database.
  static std::unique_ptr<SqliteStore> Ready(std::unique_ptr<SqliteStoreParts> parts);
};

}  // namespace server
