#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// Keeps one repeated kind of log line from flooding the log: per reason (a fixed word the caller
// picks, never outside text), the first line of each interval is written and the rest are only
// counted; the first line written after the interval carries the count of those folded since.
// The caller passes the time, so tests step it exactly. Not thread-safe: one owner's thread.
class LogFolder {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LogFolder(Clock::duration interval = std::chrono::seconds(10)) : interval_(interval) {}

  // `line` as it is to be written now (with the folded count when there is one), or nothing when
  // it is folded into the count.
  std::optional<std::string> Admit(std::string_view reason, std::string_view line, Clock::time_point now);
  // Lines of `reason` folded and not yet reported.
  std::uint64_t Folded(std::string_view reason) const;
  // Each reason with lines folded and not yet reported, with their count; they count as reported
  // now. For a last line when the owner stops.
  std::vector<std::pair<std::string, std::uint64_t>> TakeFolded();

 private:
  struct Window {
    Clock::time_point opened;
    std::uint64_t folded = 0;
  };
  Clock::duration interval_;
  std::map<std::string, Window, std::less<>> windows_;
};

}  // namespace server
