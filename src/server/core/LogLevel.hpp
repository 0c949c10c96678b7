/*
 * Defines the log's severity levels and declares their name lookup.
 */
#pragma once

#include <string_view>

namespace server {

enum class LogLevel { Debug, Info, Warning, Error };
std::string_view LogLevelName(LogLevel level);

}  // namespace server
