#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/net/ResHandlers.hpp"
#include "game/profile/PlayerData.hpp"
#include "platform/ads/FakeVideoAdSdk.hpp"
#include "platform/ads/VideoAds.hpp"
#include "support/game/NetWorld.hpp"

namespace gametest {

// The whole game for the screens around the matches: a video ad SDK the test drives by hand, a
// signed-in user ("u-1", 1200 coins) and the home screen in front. Server messages are handed to
// the dispatch table directly (Deliver) or pushed by the scripted server.
class ServicesWorld : public NetWorld {
 public:
  using Request = sos::test::ScriptedServer::Request;
  static constexpr std::string_view kHome = "MainCanvas/HomePanel/SafeArea/";
  static constexpr std::string_view kLB = "LeaderboardCanvas/LBPanel/SafeArea/";
  static constexpr std::string_view kRows = "LeaderboardCanvas/LBPanel/SafeArea/LeaderboardScroll/Viewport/Content";
  static constexpr std::string_view kProfile = "GameOverCanvas/UserProfilePanel/Bg/";
  static constexpr std::string_view kOverlay = "MainCanvas/ConnectingPanel";
  static constexpr std::string_view kRewardPanel = "MainCanvas/RewardAdPanel/Bg/";
  static constexpr std::string_view kBonus = "DailyBonusCanvas/DBPanel/Bg/";

  ServicesWorld() {
    beforeLaunch = [this] {
      video = std::make_shared<platform::ads::FakeVideoAdSdk>();
      platform::ads::VideoAds::Install(video);
    };
  }

  // At home as a signed-in guest, nothing connected yet.
  void StartAtHome() {
    Start();
    Find("LoginCanvas/LoginPanel")->SetActive(false);
    game::PlayerData::_myid = "u-1";
    game::PlayerData::ultType = "Guest";
    game::PlayerData::userName = "Ana";
    game::PlayerData::ppID = "7";
    game::PlayerData::myCoins = "1200";
  }

  // One server message through the dispatch table, as Onres hands it over.
  bool Deliver(std::string_view en, const nlohmann::ordered_json& data) {
    const bool ran = game::DispatchRes(en, data.is_object() ? &data : nullptr);
    Step();
    return ran;
  }

  std::size_t RowCount() { return Find(kRows)->Children().size(); }
  std::string RowText(std::size_t row, std::string_view child) {
    engine::GameObject* object = Find(kRows)->Children().at(row)->Find(child);
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string("<no text>");
  }

  std::shared_ptr<platform::ads::FakeVideoAdSdk> video;
};

// A leaderboard row as the server sends it.
inline nlohmann::ordered_json Row(std::string id, std::string name, nlohmann::ordered_json coins, std::string picture = "3") {
  return {{"_id", std::move(id)}, {"un", std::move(name)}, {"pp", std::move(picture)}, {"coins", std::move(coins)}};
}

}  // namespace gametest
