#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace sio::srv {

// One log line per interval for trouble that repeats (refused upgrades, failing accepts): the
// first occurrence is reported at once, the ones after it are folded into the next report's count,
// so a flood costs a line per interval, never a line per occurrence. Any thread.
class FoldedLog {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FoldedLog(std::chrono::milliseconds interval) : interval_(interval) {}

  // Counts one occurrence; when a line is due, the number it reports (this one included), else 0.
  std::uint64_t Note(Clock::time_point now = Clock::now()) {
    std::lock_guard lock(mutex_);
    ++folded_;
    if (last_ && now - *last_ < interval_) return 0;
    last_ = now;
    const std::uint64_t count = folded_;
    folded_ = 0;
    return count;
  }

 private:
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::optional<Clock::time_point> last_;
  std::uint64_t folded_ = 0;
};

}  // namespace sio::srv
