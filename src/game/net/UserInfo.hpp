#pragma once

#include <string>

namespace game {

// The user's own leaderboard entry ("user"), mapped by ObjectExtensions::ToObject.
// The field names are the server's keys, exactly; absent text is empty.
struct UserInfo {
  std::string _id;
  std::string un;
  std::string pp;
  int coins = 0;
};

}  // namespace game
