#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.hpp"

namespace enginetest {

// Collects every log line written while it lives, instead of printing it; restores the default
// log when it goes.
class LogCapture {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };

  LogCapture() {
    engine::Log::SetSink(
        [this](engine::LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); });
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { engine::Log::Reset(); }

  std::vector<std::string> At(engine::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.level == level) out.push_back(line.text);
    return out;
  }
  void Clear() { lines.clear(); }

  std::vector<Line> lines;
};

}  // namespace enginetest
