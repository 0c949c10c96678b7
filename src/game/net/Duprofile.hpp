#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/net/Result.hpp"

namespace game {

// Another user's profile as the server last sent it ("DUPR"): the whole "userInfo" object, and the
// values the profile panel shows, each the text form of what arrived. A reply without "userInfo"
// shows the earlier profile again (empty on the first).
class Duprofile {
 public:
  // The last "userInfo" object; null once a reply carried a "userInfo" that is not an object.
  static const nlohmann::ordered_json* userDic();
  static inline std::string _id;
  static inline std::string un;
  static inline std::string pp;
  static inline std::string coins;
  static inline Result result;  // "win", "lose", "tie"; the panel shows win and lose

  // Stores "userInfo", reads its keys, then opens the profile panel. Throws MessageError when
  // "userInfo" is not an object (or none is held), or a value cannot be read.
  static void SetUserData(const nlohmann::ordered_json* data);

  static void Clear();
};

}  // namespace game
