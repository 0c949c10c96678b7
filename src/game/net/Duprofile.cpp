/*
 * Keeps the last user profile received and copies its known keys into static fields for display.
 * SetUserData replaces the stored object if the reply has one, reads the fields from the store,
 * then signals the profile event. Clear returns everything to the starting state.
 */
#include "game/net/Duprofile.hpp"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ObjectExtensions.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

std::optional<Json>& StoredProfile() {
  // Starts as an empty object rather than absent, so a first reply without "userInfo" does not
  // throw.
  static std::optional<Json> profile = Json::object();
  return profile;
}

const bool kRegistered = engine::ProcessState::Register("game.Duprofile", [] { Duprofile::Clear(); });

}  // namespace

const Json* Duprofile::userDic() {
  const auto& profile = StoredProfile();
  return profile ? &*profile : nullptr;
}

void Duprofile::Clear() {
  StoredProfile() = Json::object();
  _id.clear();
  un.clear();
  pp.clear();
  coins.clear();
  result = Result{};
}

void Duprofile::SetUserData(const Json* data) {
  if (data != nullptr && data->contains("userInfo")) {
    const Json& value = (*data)["userInfo"];
    if (value.is_object()) StoredProfile() = value;
    else StoredProfile().reset();
  }
  const Json* profile = userDic();
  if (profile == nullptr) throw MessageError("\"userInfo\" is not an object");
  // A key absent from the profile leaves its field at the earlier value.
  for (const auto& [key, value] : profile->items()) {
    if (key == "_id") _id = ReadText(profile, key);
    else if (key == "un") un = ReadText(profile, key);
    else if (key == "pp") pp = ReadText(profile, key);
    else if (key == "coins") coins = ReadText(profile, key);
    else if (key == "result") result = ObjectExtensions::ToObject<Result>(profile, key);
  }
  FollowRecord(RecordEvent::Profile, "the user profile");
}

}  // namespace game
