#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"

namespace app {

// The program's log sink: echoes lines to standard error (debug lines only when verbose) and, when
// asked to, keeps every line for the driver's `log` command. Installed for the life of the program.
class LogBuffer {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };

  LogBuffer(bool keep, bool verbose);
  LogBuffer(const LogBuffer&) = delete;
  LogBuffer& operator=(const LogBuffer&) = delete;
  ~LogBuffer();

  // The lines written since the last call.
  std::vector<Line> Take();

  static const char* LevelName(engine::LogLevel level);

 private:
  void Write(engine::LogLevel level, std::string_view text);

  std::mutex mutex_;
  std::vector<Line> lines_;
  bool keep_;
  bool verbose_;
};

}  // namespace app
