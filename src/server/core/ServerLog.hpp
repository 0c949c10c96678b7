#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace server {

enum class LogLevel { Debug, Info, Warning, Error };
std::string_view LogLevelName(LogLevel level);

// The server's log: one line per event that matters, to standard error by default (standard
// output is kept for the "listening on" line). Debug lines are dropped unless asked for. Callers
// never pass tokens, access tokens, secrets or signatures. Game thread, or before it runs.
class ServerLog {
 public:
  using Sink = std::function<void(LogLevel level, std::string_view line)>;

  ServerLog();  // standard error, with a UTC timestamp
  explicit ServerLog(Sink sink);

  void SetDebug(bool on) { debug_ = on; }
  void Write(LogLevel level, std::string_view line) const;
  void Debug(std::string_view line) const { Write(LogLevel::Debug, line); }
  void Info(std::string_view line) const { Write(LogLevel::Info, line); }
  void Warning(std::string_view line) const { Write(LogLevel::Warning, line); }
  void Error(std::string_view line) const { Write(LogLevel::Error, line); }

 private:
  Sink sink_;
  bool debug_ = false;
};

}  // namespace server
