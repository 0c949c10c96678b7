/*
 * Takes over the engine's log sink for its own lifetime: Write echoes or stores each logged line,
 * and Take hands the stored ones over, with one mutex guarding both.
 */
#include "LogBuffer.hpp"

#include <cstdio>

namespace app {

LogBuffer::LogBuffer(bool keep, bool verbose) : keep_(keep), verbose_(verbose) {
  engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) { Write(level, text); });
}

LogBuffer::~LogBuffer() { engine::Log::Reset(); }

void LogBuffer::Write(engine::LogLevel level, std::string_view text) {
  std::lock_guard guard(mutex_);
  if (keep_) lines_.push_back({level, std::string(text)});
  // The level filter applies to the echo alone, so a debug line is still kept when not verbose.
  // The length is passed because a view need not end in a zero byte.
  if (level != engine::LogLevel::Debug || verbose_)
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

std::vector<LogBuffer::Line> LogBuffer::Take() {
  std::lock_guard guard(mutex_);
  std::vector<Line> out;
  out.swap(lines_);
  return out;
}

const char* LogBuffer::LevelName(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Debug: return "debug";
    case engine::LogLevel::Info: return "info";
    case engine::LogLevel::Warning: return "warning";
    case engine::LogLevel::Error: return "error";
  }
  return "log";
}

}  // namespace app
