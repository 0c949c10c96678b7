/*
 * Turns the store setting into an open store: the text is first sorted into a kind, then the
 * matching backend is opened, and a setting of no known kind ends in a StoreError.
 */
#include "server/store/StoreFactory.hpp"

#include "server/store/PostgresStore.hpp"
#include "server/store/SqliteStore.hpp"
#include "server/store/StoreError.hpp"

namespace server {

StoreKind StoreKindOf(std::string_view location) {
  if (location.empty()) {
    return StoreKind::Sqlite;
  }
  if (location.starts_with("postgres://") || location.starts_with("postgresql://")) {
    return StoreKind::Postgres;
  }
  return StoreKind::Unknown;
}

std::unique_ptr<Store> OpenStore(const std::string& location, const std::filesystem::path& dataFolder,
                                 StoreSettings settings) {
  switch (StoreKindOf(location)) {
    case StoreKind::Sqlite:
      return SqliteStore::Open(dataFolder / "sos.db", std::move(settings));
    case StoreKind::Postgres:
      return PostgresStore::Open(location, std::move(settings));
    case StoreKind::Unknown:
      // Leaves the switch to reach the throw below.
      break;
  }
  // The text itself stays out of the message: it may be a URL with a password.
  throw StoreError("the store setting is neither empty (SQLite in the data folder) nor a postgres:// URL");
}

}  // namespace server
