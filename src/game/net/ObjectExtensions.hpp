#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "game/net/PlayerInfo.hpp"
#include "game/net/RInfo.hpp"
#include "game/net/Result.hpp"
#include "game/net/UserInfo.hpp"

namespace game {

// Maps a received JSON object onto one of the records PlayerInfo, RInfo, UserInfo and Result by
// exact, case-sensitive key-to-field match. Keys the object lacks keep their defaults; a key with no
// field of that name, or a value that does not convert (see ValueText: ValueToText/Int/Bool), throws
// MessageError and so abandons the whole message that carried the object.
//
// It is not a general reflection facility: only the four records above are mapped.
struct ObjectExtensions {
  // `object` must be a JSON object. Defined for PlayerInfo, RInfo, UserInfo and Result.
  template <class T>
  static T ToObject(const nlohmann::ordered_json& object);

  // The object under `key` of a message's data (null when the message had none); throws when it
  // is absent or not an object.
  template <class T>
  static T ToObject(const nlohmann::ordered_json* data, std::string_view key);
};

}  // namespace game
