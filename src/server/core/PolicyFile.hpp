#pragma once

#include <chrono>
#include <filesystem>

#include "server/core/GameServer.hpp"

namespace server {

// The operator's runtime settings, kept in <data>/policy.json so that a restart (or a crash) does
// not drop them: the version policy set from the admin port and the maintenance window, by wall
// clock. Written whole to a temporary file and renamed over the old one. `configured` is the
// version policy of the config file, saved alongside: a config file edited since wins over the
// saved policy.
void SavePolicy(const std::filesystem::path& file, const GameServer& game, const VersionSettings& configured,
                std::chrono::system_clock::time_point now);
// Applies a saved policy: the version policy (unless the config file's changed since), and the
// window if it has not ended yet (shortened by the time that passed). A missing file changes
// nothing; an unreadable one is reported in the log and ignored.
void RestorePolicy(const std::filesystem::path& file, GameServer& game, const VersionSettings& configured,
                   std::chrono::system_clock::time_point now, const ServerLog& log);

}  // namespace server
