#pragma once

#include <string>

namespace game {

// The standard text of a time span of whole seconds: "hh:mm:ss", with the whole days and a point
// in front when a day or more remains ("1.01:01:01"); a negative span carries a leading '-'.
std::string TimeSpanText(long long seconds);

}  // namespace game
