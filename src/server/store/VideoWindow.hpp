#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace server {

// The reward-video allowance: a window opens with the first video paid in it and lasts the window
// length; while it runs at most `perWindow` videos are paid. When it ends the allowance is full
// again. secondsToNext is 0 while a video is available, else the time until the window ends.
struct VideoWindow {
  int perWindow = 5;
  std::chrono::seconds length{std::chrono::hours(3)};

  struct Slots {
    int remaining = 0;
    std::int64_t secondsToNext = 0;
    // True when the stored window has ended and a new one opens with the next video.
    bool windowOver = true;
  };

  // windowStart: when the stored window opened (none: never); used: videos paid in it.
  Slots At(std::chrono::sys_seconds now, std::optional<std::chrono::sys_seconds> windowStart, int used) const;
};

}  // namespace server
