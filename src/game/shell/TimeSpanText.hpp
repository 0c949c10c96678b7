#pragma once

#include <string>
#include <string_view>

namespace game {

// The standard text of a time span of whole seconds: "hh:mm:ss", with the whole days and a point
// in front when a day or more remains ("1.01:01:01"); a negative span carries a leading '-'.
std::string TimeSpanText(long long seconds);

// A countdown's line: the message, one separator, then the remaining time. The separator is the
// message's own trailing space when it has one, else a space is put in; an empty message gives the
// time alone.
std::string CountdownText(std::string_view message, long long seconds);

}  // namespace game
