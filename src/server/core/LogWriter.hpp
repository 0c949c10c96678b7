#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "server/core/LogLevel.hpp"

namespace server {

// The server log's way out to a file descriptor (standard error): whoever logs only queues the
// line, and a thread of the writer's own writes it, stamped "<UTC time> <level> <text>". So a slow
// reader of that descriptor (a pipe a log shipper drains slowly, a stuck terminal) never holds up
// the game: past `capacityBytes` queued a line is dropped and counted, never waited for, and the
// count goes out as "N log lines dropped" once the writer catches up. Stop() writes what is queued
// (for up to a deadline) and ends the thread. Any thread may log.
//
// Not a file manager: the descriptor stays the caller's, open for as long as the writer lives (or,
// after a Stop() that ran out of time, for as long as the process does).
class LogWriter {
 public:
  explicit LogWriter(int fd, std::size_t capacityBytes = 4 * 1024 * 1024);
  // Stop(kFlushDeadline).
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  static constexpr std::chrono::milliseconds kFlushDeadline{2000};

  // Queues one line; never waits. False when it was dropped (the queue is full, or stopped).
  bool Submit(LogLevel level, std::string_view text);
  // Waits until every line queued so far is written, for at most `deadline`; true when they are.
  // For a program's start, before it tells the world it is up (never on the game's way).
  bool Flush(std::chrono::milliseconds deadline);
  // Writes what is queued and the count of what was dropped, waiting at most `deadline` for a
  // descriptor that does not take it; then returns, the thread joined (or, out of time, left to
  // finish alone). Idempotent; later lines are dropped.
  void Stop(std::chrono::milliseconds deadline);
  // Lines dropped so far.
  std::uint64_t Dropped() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace server
