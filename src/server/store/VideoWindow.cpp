#include "server/store/VideoWindow.hpp"

namespace server {

VideoWindow::Slots VideoWindow::At(std::chrono::sys_seconds now, std::optional<std::chrono::sys_seconds> windowStart,
                                   int used) const {
  Slots slots;
  if (!windowStart || now >= *windowStart + length || now < *windowStart) {
    // No window, an ended one, or one that opens in the future (the clock was set back): full.
    slots.remaining = perWindow;
    slots.windowOver = true;
    slots.secondsToNext = perWindow > 0 ? 0 : length.count();
    return slots;
  }
  slots.windowOver = false;
  slots.remaining = used >= perWindow ? 0 : perWindow - used;
  slots.secondsToNext = slots.remaining > 0 ? 0 : (*windowStart + length - now).count();
  return slots;
}

}  // namespace server
