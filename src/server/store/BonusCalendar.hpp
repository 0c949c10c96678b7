#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace server {

// The daily bonus calendar. A server day is a whole UTC day shifted by the configured offset,
// counted from 1970-01-01. The series day grows by one on consecutive days of collecting, starts
// again at 1 after a missed day, and after its last day begins a new series at 1.
struct BonusCalendar {
  std::chrono::seconds dayOffset{0};
  int seriesLength = 7;

  std::int64_t DayOf(std::chrono::sys_seconds now) const;

  // The series day of a claim made on `today`, given the day of the previous claim and its series
  // day (none for a user who never collected).
  int SeriesDayOn(std::int64_t today, std::optional<std::int64_t> lastDay, int lastSeriesDay) const;
};

}  // namespace server
