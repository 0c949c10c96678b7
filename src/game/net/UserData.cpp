#include "game/net/UserData.hpp"

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ValueText.hpp"
#include "game/net/VideoData.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/StoreDataPrefs.hpp"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

const bool kRegistered = engine::ProcessState::Register("game.UserData", [] {
  UserData::Clear();
  OMUserData::Clear();
  LatestUserRecord::coins.clear();
});

// The holder's value, or the profile's when no record has carried this field yet: an empty login
// type or name would otherwise wipe the stored profile and lock the user out of the next sign-in.
std::string_view OrProfile(const std::string& held, const std::string& profile) {
  // The view borrows from one of the two arguments, so it is valid only while that string lives
  // unchanged.
  return held.empty() ? std::string_view(profile) : std::string_view(held);
}

template <class Holder>
void ReadUserRecord(const Json* data) {
  if (data == nullptr) throw MessageError("the user record has no data object");
  for (const auto& [key, value] : data->items()) {
    if (key == "UserId") {
      Holder::UserId = ReadText(data, key);
    } else if (key == "ult") {
      Holder::ult = ReadText(data, key);
    } else if (key == "un") {
      Holder::un = ReadText(data, key);
    } else if (key == "pp") {
      Holder::pp = ReadText(data, key);
    } else if (key == "coins") {
      Holder::coins = ReadText(data, key);
      LatestUserRecord::coins = Holder::coins;
    } else if (key == "fId") {
      Holder::fId = ReadText(data, key);
    } else if (key == "dab") {
      Holder::dab = ReadStrictBool(data, key);
    } else if (key == "COLLECT_COINS") {
      Holder::collect_coins = ReadText(data, key);
    } else if (key == "BONUS_DAY") {
      Holder::bonusDay = ReadText(data, key);
    } else if (key == "video") {
      const Json& video = ReadObject(data, key);
      // All three are read before any is stored, so a broken video record changes nothing.
      std::string videocnt = ReadText(&video, "videocnt");
      std::string vcoins = ReadText(&video, "vcoins");
      std::string nextvideo = ReadText(&video, "nextvideo");
      VideoData::Store(std::move(videocnt), std::move(vcoins), std::move(nextvideo));
    }
  }
  PlayerData::_myid = Holder::UserId;
  StoreDataPrefs::SavePlayerData(OrProfile(Holder::ult, PlayerData::ultType), OrProfile(Holder::un, PlayerData::userName),
                                 OrProfile(Holder::pp, PlayerData::ppID), OrProfile(Holder::coins, PlayerData::myCoins));
}

}  // namespace

void UserDataFromDict(const Json* data) {
  ReadUserRecord<UserData>(data);
  FollowRecord(RecordEvent::SignedIn, "the home screen");
}

void OMUserDataFromDict(const Json* data) {
  ReadUserRecord<OMUserData>(data);
  // The lobby's colour panel follows from the online handlers, which wrap this record's handler.
  FollowRecord(RecordEvent::OnlineEntry, "the daily-bonus check");
}

void UpdateCoinsFromDict(const Json* data) {
  const std::string coins = ReadText(data, "coins");
  FollowRecord(RecordEvent::Coins, "the coins", coins);
}

}  // namespace game
