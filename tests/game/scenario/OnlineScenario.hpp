#pragma once

// The fixture of the online scenarios: a signed-in guest at home, connected to a scripted server
// that answers the sign-in, the online entry, the room and the pairing; and the server's records
// these scenarios push.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/shell/GameController.hpp"
#include "platform/ads/Ads.hpp"
#include "platform/ads/FakeAdSdk.hpp"
#include "support/ScriptedServer.hpp"
#include "support/game/OnlineWorld.hpp"

namespace scenariotest {

using Json = nlohmann::ordered_json;
using sos::test::ScriptedServer;

inline const std::string kHome = "MainCanvas/HomePanel/SafeArea/";
inline const std::string kColours = "MainCanvas/ColorSelectionPanel/BG/";
inline const std::string kRooms = "MainCanvas/SelectRoomPanel/Bg/";

inline Json Record() {
  return Json{{"UserId", "me-1"}, {"ult", "Guest"},
              {"un", "Me"},       {"pp", "4"},
              {"coins", "900"},   {"fId", ""},
              {"dab", false},     {"COLLECT_COINS", "0"},
              {"BONUS_DAY", "1"}, {"video", {{"videocnt", "0"}, {"vcoins", "0"}, {"nextvideo", "0"}}}};
}

inline Json Config(const char* ne) {
  return Json{{"URL", "u"}, {"COLLECT_COINS", "0"}, {"MM", "false"}, {"MMN", "false"}, {"ne", ne}};
}

inline Json PD() {
  return Json::parse(
      R"({"userInfo":{"_id":"them-2","un":"Them","pp":"9"},"compInfo":{"_id":"me-1","un":"Me","pp":"4"},)"
      R"("tos":"them-2","boardsize":7})");
}

inline Json Mour(int x, int y, const char* letter, Json lines, int soscnt, const char* tos) {
  return Json{{"cellIndex", {x, y}}, {"cellType", letter}, {"issosoccure", !lines.empty()},
              {"SOSDict", lines},    {"soscnt", soscnt},   {"tos", tos}};
}

inline Json Line(int dx, int dy, int ox, int oy) { return Json{{"sosDir", {dx, dy}}, {"oCellcubeindex", {ox, oy}}}; }

// A signed-in guest at home, connected to a scripted server that answers the sign-in, the online
// entry, the room and the pairing.
class OnlineScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Script("VC", {ScriptedServer::Message("VCR", {{"UPV", false}, {"FU", false}}),
                         ScriptedServer::Message("CONFIG", Config("SP"))});
    server.Script("SP", {ScriptedServer::Message("SPR", Record())});
    server.Script("OM", {ScriptedServer::Message("OMR", Record())});
    server.Script("BTC", {ScriptedServer::Message("BTCR")});
    server.Script("WR", {ScriptedServer::Message("WRR"), ScriptedServer::Message("PD", PD())});
    world.beforeLaunch = [this] {
      ads = std::make_shared<platform::ads::FakeAdSdk>();
      platform::ads::Ads::Install(ads);
    };
    world.LaunchToFirstScreen();
    game::PlayerData::ultType = "Guest";
    game::PlayerData::userName = "Me";
    game::PlayerData::ppID = "4";
    world.Call("GameController.ResetToHome");
    ASSERT_TRUE(StepUntil([] { return game::PlayerData::_myid == "me-1"; }, "the sign-in record"));
    ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/HomePanel"); }, "the home screen"));
  }

  // Frames until `done` holds; the server answers in real time, so the limit is real time too.
  [[nodiscard]] bool StepUntil(const std::function<bool()>& done, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "no " << what;
        return false;
      }
      world.Step();
    }
    return true;
  }
  std::vector<ScriptedServer::Request> Sent(std::string_view en) {
    std::vector<ScriptedServer::Request> out;
    for (auto& request : server.Requests())
      if (request.en == en) out.push_back(request);
    return out;
  }
  // The one request of this kind, as the server received it: one argument, a JSON text.
  std::string Raw(std::string_view en) {
    if (!StepUntil([&] { return !Sent(en).empty(); }, std::string(en).c_str())) return "<not sent>";
    const auto sent = Sent(en);
    EXPECT_EQ(sent.size(), 1u) << en;
    EXPECT_EQ(sent.back().argCount, 1u) << en;
    EXPECT_TRUE(sent.back().isString) << en;
    return sent.back().text;
  }
  static void ExpectOneString(const ScriptedServer::Request& request) {
    EXPECT_EQ(request.argCount, 1u) << request.en;
    EXPECT_TRUE(request.isString) << request.en;
  }
  void Push(std::string en, Json data) { server.Push(ScriptedServer::Message(std::move(en), std::move(data))); }
  bool BottomBannerShown() const {
    for (const auto& banner : ads->Banners())
      if (!(banner->Size() == platform::ads::AdSize{250, 250}) && !banner->IsDestroyed()) return !banner->IsHidden();
    return false;
  }
  double Now() { return world.Engine().clock.NowSeconds(); }

  // Home → Online → Green → Confirm → the room of `bet`: the match panel seeks the opponent.
  void EnterRoom(const char* room) {
    world.Tap(kHome + "OnlineButton");
    EXPECT_TRUE(world.Shown("MainCanvas/ConnectingPanel"));
    ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/ColorSelectionPanel"); }, "colour panel"));
    EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));
    world.Tap(kColours + "ToggleGroup/Green");
    world.Tap(kColours + "ConfirmButton");
    ASSERT_TRUE(world.Shown("MainCanvas/SelectRoomPanel"));
    EXPECT_EQ(world.TextOf(kRooms + "UserCoins"), "900");
    world.Tap(kRooms + room);
  }

  // EnterRoom, then the pairing and the lead-in: the online board is open.
  void OpenBoard(const char* room) {
    ASSERT_NO_FATAL_FAILURE(EnterRoom(room));
    ASSERT_TRUE(StepUntil([this] { return world.TextOf(onlinetest::kMatch + "OpponentName") == "Them"; },
                          "the paired match panel"));
    Push("GST", {{"timer", 5}});
    ASSERT_TRUE(StepUntil([] { return game::PlayerDetails::gsttimer == 5; }, "GST"));
    world.Advance(5.6);
    ASSERT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  }

  onlinetest::OnlineWorld world;
  ScriptedServer& server = world.server;
  std::shared_ptr<platform::ads::FakeAdSdk> ads;
};

}  // namespace scenariotest
