#include "engine/core/Log.hpp"

#include <cstdio>

namespace engine {
namespace {

Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
bool& Verbose() {
  static bool verbose = false;
  return verbose;
}
const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "log";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  if (auto& sink = CurrentSink()) {
    sink(level, line);
    return;
  }
  if (level == LogLevel::Debug && !Verbose()) return;
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
}

void Log::SetSink(Sink sink) { CurrentSink() = std::move(sink); }
void Log::SetVerbose(bool verbose) { Verbose() = verbose; }
void Log::Reset() {
  CurrentSink() = nullptr;
  Verbose() = false;
}

}  // namespace engine
