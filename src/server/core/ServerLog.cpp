/*
 * Filters log lines by level and hands the rest to a sink, which by default submits them to an
 * owned LogWriter for standard error.
 */
#include "server/core/ServerLog.hpp"

#include <unistd.h>

#include "server/core/LogWriter.hpp"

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

ServerLog::ServerLog() : writer_(std::make_unique<LogWriter>(STDERR_FILENO)) {
  // The raw pointer stays valid because writer_ is declared before sink_ and so outlives it.
  sink_ = [writer = writer_.get()](LogLevel level, std::string_view line) { writer->Submit(level, line); };
}

ServerLog::ServerLog(Sink sink) : sink_(std::move(sink)) {}

// Defined here because unique_ptr needs the complete LogWriter to delete it.
ServerLog::~ServerLog() = default;

void ServerLog::Flush(std::chrono::milliseconds deadline) const {
  if (writer_) writer_->Flush(deadline);
}

void ServerLog::Write(LogLevel level, std::string_view line) const {
  if (level == LogLevel::Debug && !debug_) return;
  if (sink_) sink_(level, line);
}

}  // namespace server
