// Entering online play through real taps, on the ways that do not start from a settled sign-in: the
// online button right after home (before the sign-in record), and an update the server forces
// when the connection for online play opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ScriptedServer.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;
using Json = nlohmann::ordered_json;
using sos::test::ScriptedServer;

const std::string kHome = "MainCanvas/HomePanel/SafeArea/";
const std::string kVersion = "MainCanvas/VersionPanel/BgImage/";

// The server's answer to "VC": its verdict, then the configuration naming the step asked for.
void ScriptVersion(ScriptedServer& server, bool forced) {
  server.Script("VC", [forced](const ScriptedServer::Request& request) {
    return std::vector<Json>{
        ScriptedServer::Message("VCR", {{"UPV", forced}, {"FU", forced}}),
        ScriptedServer::Message("CONFIG", {{"URL", ""}, {"COLLECT_COINS", "0"}, {"MM", "False"}, {"MMN", "False"},
                                           {"ne", request.data["ne"]}})};
  });
}

Json OnlineRecord() {
  return Json{{"UserId", "me-1"}, {"ult", "Guest"}, {"un", "Me"}, {"pp", "4"}, {"coins", "750"}, {"fId", ""},
              {"dab", false},     {"COLLECT_COINS", "0"},         {"BONUS_DAY", "1"},
              {"video", {{"videocnt", "0"}, {"vcoins", "0"}, {"nextvideo", "0"}}}};
}

// The online button tapped before the sign-in record has come: the room panel still shows a
// balance, the online entry's own record.
TEST(OnlineEntryScenarioTest, TheRoomPanelShowsABalanceBeforeAnySignInRecord) {
  NetWorld world;
  ScriptVersion(world.server, false);
  world.server.Script("SP", std::vector<Json>{});  // its record is still on the way
  world.server.Script("OM", {ScriptedServer::Message("OMR", OnlineRecord())});
  ASSERT_NO_FATAL_FAILURE(world.SignInAsGuest());
  world.Tap(kHome + "OnlineButton");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown("MainCanvas/ColorSelectionPanel"); }));
  world.Tap("MainCanvas/ColorSelectionPanel/BG/ConfirmButton");
  ASSERT_TRUE(world.Shown("MainCanvas/SelectRoomPanel"));
  EXPECT_EQ(world.TextOf("MainCanvas/SelectRoomPanel/Bg/UserCoins"), "750");
}

// The update is forced in the answer to the very connection that online play opens: the connecting
// panel goes, the prompt stays usable, and the configuration's online step is held back.
TEST(OnlineEntryScenarioTest, AnUpdateForcedOnTheWayIntoOnlinePlayStopsThereWithAUsablePrompt) {
  NetWorld world;
  world.Start();
  // The first sign-in finds no server; the user closes the panel and stays at home.
  world.server.Refuse();
  world.Tap("LoginCanvas/LoginPanel/GuestButton");
  world.Tap("LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kSignInPanel); }, 2.0));
  world.Advance(1.5);  // the interstitial's preloader after the save
  world.Tap(std::string(NetWorld::kSignInPanel) + "/Bg/CloseButton");

  world.server.Accept();
  ScriptVersion(world.server, true);
  world.Tap(kHome + "OnlineButton");
  ASSERT_TRUE(world.WaitForRequests(1));
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown("MainCanvas/VersionPanel"); }));
  world.Advance(1.0);
  EXPECT_EQ(world.server.Events(), std::vector<std::string>{"VC"}) << "no \"OM\"";
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));
  world.Tap(kVersion + "UpdateNow");
  EXPECT_EQ(world.Device().openedUrls.size(), 1u);
  world.Tap(kVersion + "UpdateLatter");
  EXPECT_FALSE(world.Shown("MainCanvas/VersionPanel"));
}

}  // namespace
