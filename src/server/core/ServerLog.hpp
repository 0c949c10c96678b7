#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/core/LogLevel.hpp"

namespace server {

class LogWriter;

// The server's log: one line per event that matters, to standard error by default (standard
// output is kept for the "listening on" line). Debug lines are dropped unless asked for. Callers
// never pass tokens, access tokens, secrets or signatures, and pass text a client chose through
// base::Escaped. Game thread, or before it runs.
//
// Standard error is written by a LogWriter's thread, never by the caller: a log that cannot be
// written as fast as it is made drops lines (and says how many) rather than stall the game.
class ServerLog {
 public:
  using Sink = std::function<void(LogLevel level, std::string_view line)>;

  ServerLog();  // standard error, with a UTC timestamp
  explicit ServerLog(Sink sink);
  // Writes out what is queued (for a bounded time) first.
  ~ServerLog();
  ServerLog(const ServerLog&) = delete;
  ServerLog& operator=(const ServerLog&) = delete;

  void SetDebug(bool on) { debug_ = on; }
  // Waits (at most `deadline`) until what was logged so far is written: for the program's start,
  // so that its log holds the start lines before it says it is listening.
  void Flush(std::chrono::milliseconds deadline) const;
  void Write(LogLevel level, std::string_view line) const;
  void Debug(std::string_view line) const { Write(LogLevel::Debug, line); }
  void Info(std::string_view line) const { Write(LogLevel::Info, line); }
  void Warning(std::string_view line) const { Write(LogLevel::Warning, line); }
  void Error(std::string_view line) const { Write(LogLevel::Error, line); }

 private:
  std::unique_ptr<LogWriter> writer_;
  Sink sink_;
  bool debug_ = false;
};

}  // namespace server
