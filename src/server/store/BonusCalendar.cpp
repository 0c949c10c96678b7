#include "server/store/BonusCalendar.hpp"

namespace server {

std::int64_t BonusCalendar::DayOf(std::chrono::sys_seconds now) const {
  // Days since the epoch, rounded down also before 1970 (floor, not truncation).
  const auto shifted = now - dayOffset;
  return std::chrono::floor<std::chrono::days>(shifted).time_since_epoch().count();
}

int BonusCalendar::SeriesDayOn(std::int64_t today, std::optional<std::int64_t> lastDay, int lastSeriesDay) const {
  const int length = seriesLength < 1 ? 1 : seriesLength;
  if (!lastDay || *lastDay != today - 1 || lastSeriesDay < 1 || lastSeriesDay >= length) {
    return 1;
  }
  return lastSeriesDay + 1;
}

}  // namespace server
