/*
 * Sends each line either to the installed sink or to standard error. The sink, the verbose flag
 * and the writing itself share one mutex, so changing a setting can't interleave with a line.
 */
#include "engine/core/Log.hpp"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// A function-local static is built on first use, so logging works even from another file's static
// initialiser.
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
// Lines may come from a worker thread (a platform service's completion): one line at a time.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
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
  std::lock_guard lock(LogMutex());
  // A sink gets debug lines whatever the verbose flag says.
  if (auto& sink = CurrentSink()) {
    sink(level, line);
    return;
  }
  if (level == LogLevel::Debug && !Verbose()) return;
  // A string_view need not end in a null, so its length is passed.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
}

void Log::SetSink(Sink sink) {
  std::lock_guard lock(LogMutex());
  CurrentSink() = std::move(sink);
}
void Log::SetVerbose(bool verbose) {
  std::lock_guard lock(LogMutex());
  Verbose() = verbose;
}
void Log::Reset() {
  std::lock_guard lock(LogMutex());
  CurrentSink() = nullptr;
  Verbose() = false;
}

}  // namespace engine
