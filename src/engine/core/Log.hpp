#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// The process log. Game code writes the few lines the game promises (Info) and debug lines that
// name what was dropped and why (Debug, shown only when verbose). The platform or a test may
// install a sink to receive every line; without one, lines go to standard error. Writing is
// thread-safe; a sink runs under the log lock and must not write to the log itself.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  static void SetSink(Sink sink);
  static void SetVerbose(bool verbose);
  static void Reset();  // default sink, not verbose
};

}  // namespace engine
