#pragma once

#include <string>

namespace game {

// The winner or loser of a match result ("winUser", "loseUser"), mapped by ObjectExtensions::ToObject.
// The field names are the server's keys, exactly; absent text is empty.
struct RInfo {
  std::string _id;
  std::string un;
  std::string pp;
  std::string soscnt;
};

}  // namespace game
