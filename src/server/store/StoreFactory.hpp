#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "server/store/Store.hpp"
#include "server/store/StoreSettings.hpp"

namespace server {

// Which store a server runs on, from its "store" setting: empty for the SQLite file in the data
// folder (the default), a postgres:// or postgresql:// URL for a PostgreSQL database.
enum class StoreKind { Sqlite, Postgres, Unknown };

StoreKind StoreKindOf(std::string_view location);

// Opens the store the setting names. Throws StoreError (also for a setting of no known kind).
std::unique_ptr<Store> OpenStore(const std::string& location, const std::filesystem::path& dataFolder,
                                 StoreSettings settings);

}  // namespace server
