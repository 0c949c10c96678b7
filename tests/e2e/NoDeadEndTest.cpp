// One player where the game used to leave them stuck: the server going away mid-match and coming
// back, a maintenance that starts during a match, an update forced before "Play Online".
#include <gtest/gtest.h>

#include <string>

#include "OnlineE2eWorld.hpp"

namespace e2e {
namespace {

using NoDeadEndTest = OnlineE2eWorld;

const std::string kSignInPanel = "InternetConnectionCanvas/SPInternetConPanel";
const std::string kMaintenance = "MaintenanceCanvas";
const std::string kVersion = "MainCanvas/VersionPanel";

// The server killed during a match is noticed at once (its socket drops); the one panel keeps
// asking while the server is down and offers "ReConnect" when it is back, which brings the user
// back online with the bet refunded.
TEST_F(NoDeadEndTest, TheServerRestartedMidMatchIsNoticedAtOnceAndReConnectBringsTheUserBack) {
  auto client = NewClient("a");
  ASSERT_GE(SignInAsGuest(*client), 0);
  const std::string me = userIds_.at(0);
  const std::string balance = client->Text(kHome + "UserCoins");
  ASSERT_NO_FATAL_FAILURE(EnterRoom(*client));
  ASSERT_TRUE(WaitForBoard(*client));
  const std::uint16_t port = Port();
  KillServer();
  ASSERT_TRUE(client->Wait(kLostPanel, 3)) << "the dropped socket is the news, not the next check";
  EXPECT_TRUE(client->Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(client->Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  // The server is still down here: the sign-in of the way home would have failed and stacked the
  // sign-in panel, and nothing would have asked again.
  client->Send("wait #no-such-tag-anywhere 1");
  EXPECT_FALSE(client->Shown(kSignInPanel)) << "one panel";
  EXPECT_FALSE(client->Shown(kLostPanel + "/Bg/ReConnect"));

  ASSERT_NO_FATAL_FAILURE(StartServer(port));
  ASSERT_TRUE(client->TapWhenShown(kLostPanel + "/Bg/ReConnect", 15));
  ASSERT_TRUE(client->TapWhenShown(kColours + "ConfirmButton", 15)) << "not back online";
  ASSERT_TRUE(client->Wait("MainCanvas/SelectRoomPanel", 10));
  EXPECT_EQ(client->Text(kRooms + "UserCoins"), balance) << "the killed match's bet came back";
  EXPECT_FALSE(client->Shown(kLostPanel));
  EXPECT_EQ(std::to_string(LedgerCoins(me)), balance);
  ExpectLedgerConsistent();
}

// A maintenance starting during a match: the match is played out under no screen; the screen
// comes once the user is home, with one space before its countdown, and ends by itself with a
// fresh sign-in.
TEST_F(NoDeadEndTest, AMaintenanceDuringAMatchShowsWhenTheMatchEndsAndEndsBySignInAgain) {
  auto client = NewClient("a");
  ASSERT_GE(SignInAsGuest(*client), 0);
  const std::string me = userIds_.at(0);
  ASSERT_NO_FATAL_FAILURE(EnterRoom(*client));
  ASSERT_TRUE(WaitForBoard(*client));
  const auto [code, out] = Admin({"maintenance", "0", "60", "0", "Closed", "for", "works"});
  ASSERT_EQ(code, 0) << out;
  client->Send("wait #no-such-tag-anywhere 0.5");  // the server's "MM" reaches the game
  EXPECT_FALSE(client->Shown(kMaintenance)) << "the running match is not covered";

  ASSERT_TRUE(PlayToResults({client.get()}, 40)) << "the match is played out";
  EXPECT_EQ(client->Text(kWin + "LeftTxt").find("Time-Out"), std::string::npos);
  EXPECT_FALSE(client->Shown(kMaintenance)) << "nor is its result";
  ASSERT_TRUE(client->TapWhenShown(kWin + "CloseButton"));
  ASSERT_TRUE(client->Wait(kMaintenance, 5));
  const std::string text = client->Text(kMaintenance + "/Panel/Text");
  EXPECT_EQ(text.rfind("Closed for works 00:00:", 0), 0u) << text;

  // Past its end (on the game's clock): the screen goes and the sign-in brings the settled balance.
  client->Send("advance 61");
  EXPECT_FALSE(client->Shown(kMaintenance));
  EXPECT_TRUE(client->Shown("MainCanvas/HomePanel"));
  const std::string settled = std::to_string(LedgerCoins(me));
  EXPECT_TRUE(client->WaitForText(kHome + "UserCoins", settled)) << client->Text(kHome + "UserCoins");
  ExpectLedgerConsistent();
}

// An update forced by the server: "Play Online" opens the update prompt, never the connecting
// panel over it, and both of the prompt's buttons answer.
TEST_F(NoDeadEndTest, WithAnUpdateForcedPlayOnlineOpensAWorkingUpdatePrompt) {
  const auto [code, out] = Admin({"version", "2.0", "2.0"});
  ASSERT_EQ(code, 0) << out;
  auto client = NewClient("a");
  ASSERT_GE(SignInAsGuest(*client), 0) << "signing in still works";
  ASSERT_TRUE(client->Shown(kVersion)) << "the verdict of the sign-in's connection";
  client->Ok("tap " + kVersion + "/BgImage/UpdateLatter");
  EXPECT_FALSE(client->Shown(kVersion));

  client->Ok("tap " + kHome + "OnlineButton");
  client->Send("wait #no-such-tag-anywhere 2");
  EXPECT_TRUE(client->Shown(kVersion));
  EXPECT_FALSE(client->Shown("MainCanvas/ConnectingPanel"));
  EXPECT_FALSE(client->Shown("MainCanvas/ColorSelectionPanel"));
  client->Ok("tap " + kVersion + "/BgImage/UpdateNow");
  EXPECT_TRUE(client->Shown(kVersion)) << "the store opens; the prompt stays";
  client->Ok("tap " + kVersion + "/BgImage/UpdateLatter");
  EXPECT_FALSE(client->Shown(kVersion));
  EXPECT_TRUE(client->Shown("MainCanvas/HomePanel"));
}

}  // namespace
}  // namespace e2e
