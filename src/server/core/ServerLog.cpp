/*
 * Filters log lines by level and passes the rest to a replaceable sink. The default sink stamps
 * each line with UTC time and flushes it to standard error.
 */
#include "server/core/ServerLog.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace server {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

ServerLog::ServerLog()
    : sink_([](LogLevel level, std::string_view line) {
        const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm utc{};
        gmtime_r(&now, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        const std::string_view name = LogLevelName(level);
        // A string_view need not end in a null character, so the lengths are passed as precisions.
        std::fprintf(stderr, "%s %.*s %.*s\n", stamp, static_cast<int>(name.size()), name.data(),
                     static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
      }) {}

ServerLog::ServerLog(Sink sink) : sink_(std::move(sink)) {}

void ServerLog::Write(LogLevel level, std::string_view line) const {
  if (level == LogLevel::Debug && !debug_) return;
  // Calling an empty std::function would throw; an empty sink discards the line instead.
  if (sink_) sink_(level, line);
}

}  // namespace server
