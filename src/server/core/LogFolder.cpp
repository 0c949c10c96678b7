/*
 * Folds repeated log lines by keeping one window per reason, opened by the last line let through.
 * Admit decides on each line, and TakeFolded empties the counts that no later line has carried.
 */
#include "server/core/LogFolder.hpp"

namespace server {

std::optional<std::string> LogFolder::Admit(std::string_view reason, std::string_view line, Clock::time_point now) {
  auto found = windows_.find(reason);
  if (found == windows_.end()) {
    windows_.emplace(std::string(reason), Window{now, 0});
    return std::string(line);
  }
  Window& window = found->second;
  // Folded lines don't move `opened`. With a 10 s interval and lines at 0, 3, 9 and 12 s, the last
  // goes out with "2 more like it folded in the last 12 s".
  if (now - window.opened < interval_) {
    ++window.folded;
    return std::nullopt;
  }
  std::string out(line);
  if (window.folded > 0) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - window.opened).count();
    out += " (" + std::to_string(window.folded) + " more like it folded in the last " + std::to_string(seconds) + " s)";
  }
  window = Window{now, 0};
  return out;
}

std::vector<std::pair<std::string, std::uint64_t>> LogFolder::TakeFolded() {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (auto& [reason, window] : windows_) {
    if (window.folded == 0) continue;
    out.emplace_back(reason, window.folded);
    // Only the count is cleared; the window stays open, so lines keep folding until its interval
    // ends.
    window.folded = 0;
  }
  return out;
}

std::uint64_t LogFolder::Folded(std::string_view reason) const {
  auto found = windows_.find(reason);
  return found == windows_.end() ? 0 : found->second.folded;
}

}  // namespace server
