#pragma once

#include <string>

namespace game {

// One player of a match start ("userInfo" and "compInfo"), mapped by ObjectExtensions::ToObject.
// The field names are the server's keys, exactly; absent text is empty.
struct PlayerInfo {
  std::string _id;
  std::string un;
  std::string pp;
  std::string socketid;
  bool is_robot = false;
  int coins = 0;
  int btc = 0;
  std::string mv;
  int soscnt = 0;
  int tut = 0;
};

}  // namespace game
