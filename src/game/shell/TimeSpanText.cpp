/*
 * Formats whole seconds as a time span and appends it to a countdown message, working on its
 * arguments alone.
 */
#include "game/shell/TimeSpanText.hpp"

#include <cstdio>

namespace game {

std::string TimeSpanText(long long seconds) {
  const bool negative = seconds < 0;
  // Negating after the cast to unsigned keeps the most negative value defined, where negating the
  // signed number would overflow.
  unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(seconds) : static_cast<unsigned long long>(seconds);
  // For 90061 this gives 1 day and leaves 3661, printed as "1.01:01:01".
  const unsigned long long days = rest / 86400;
  rest %= 86400;
  char buffer[48];
  if (days > 0) {
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu:%02llu:%02llu", negative ? "-" : "", days, rest / 3600,
                  rest / 60 % 60, rest % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s%02llu:%02llu:%02llu", negative ? "-" : "", rest / 3600, rest / 60 % 60,
                  rest % 60);
  }
  return buffer;
}

std::string CountdownText(std::string_view message, long long seconds) {
  std::string line(message);
  // The no-break space is tested apart because it takes two bytes in UTF-8.
  const bool separated = line.empty() || line.back() == ' ' || line.back() == '\t' || line.back() == '\n' ||
                         line.ends_with("\u00A0");
  if (!separated) line += ' ';
  return line + TimeSpanText(seconds);
}

}  // namespace game
