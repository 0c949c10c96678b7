#pragma once

#include "server/store/PostgresDb.hpp"

namespace server::pg {

// The schema version this build writes (the highest row of schema_version).
inline constexpr int kSchemaVersion = 2;

// Brings the database to kSchemaVersion, one migration per version, each recorded in
// schema_version. Several servers may start at once on one database: the migrations run under an
// advisory lock, in one transaction, so exactly one of them applies each step. Throws StoreError
// for a database of a newer version than this build knows.
void Migrate(Db& db);

}  // namespace server::pg
