#pragma once

#include "server/store/SqliteDb.hpp"

namespace server::sqlite {

// The schema version this build writes (PRAGMA user_version).
inline constexpr int kSchemaVersion = 2;

// Brings the database to kSchemaVersion, one migration step per version, each in its own
// transaction. Throws StoreError for a database of a newer version than this build knows.
void MigrateSchema(Db& db);

}  // namespace server::sqlite
