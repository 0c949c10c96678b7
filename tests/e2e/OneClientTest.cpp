// One player against the real server: a match against the robot, a match lost on time, the
// leaderboard and an opponent's profile, the daily bonus, a paid reward video, and the server
// going away and coming back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OnlineE2eWorld.hpp"

namespace e2e {
namespace {

using OneClientTest = OnlineE2eWorld;

constexpr std::int64_t kFirstBonus = 100;  // day one of the bonus series

TEST_F(OneClientTest, RobotMatchToTheResultPanelAndTheSettledBalance) {
  auto client = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*client), kFirstBonus);
  const std::string me = userIds_.at(0);
  ASSERT_NO_FATAL_FAILURE(EnterRoom(*client));
  ASSERT_TRUE(WaitForBoard(*client));
  ASSERT_TRUE(PlayToResults({client.get()}, 40)) << "no result panel";
  const std::vector<std::string> board = Board(*client);
  EXPECT_GT(std::count_if(board.begin(), board.end(), [](const std::string& cell) { return !cell.empty(); }), 0);
  EXPECT_EQ(client->Text(kWin + "LeftTxt").find("Time-Out"), std::string::npos) << "the match was played, not lost on time";

  const std::string headline = client->Text(kWin + "ParaText");
  const std::int64_t before = HouseRules::kStartCoins + kFirstBonus - HouseRules::kBet;
  std::int64_t expected = before;
  if (headline == "You win " + std::to_string(HouseRules::kWinCoins) + " wings") {
    expected += HouseRules::kWinCoins;
  } else if (headline == "Match Draw") {
    expected += HouseRules::kBet;
  } else {
    EXPECT_EQ(headline, "You Lost!");
  }
  EXPECT_EQ(LedgerCoins(me), expected) << headline;

  ASSERT_TRUE(client->TapWhenShown(kWin + "CloseButton"));
  ASSERT_TRUE(client->Wait("MainCanvas/HomePanel", 10));
  EXPECT_TRUE(client->WaitForText(kHome + "UserCoins", std::to_string(expected))) << client->Text(kHome + "UserCoins");
  const nlohmann::json user = LedgerUser(me)["user"];
  EXPECT_EQ(user.value("wins", 0) + user.value("losses", 0) + user.value("ties", 0), 1) << user.dump();
  ExpectLedgerConsistent();
}

// A player who never moves lets the match end on time before both sides moved: it counts for
// nothing (told as a draw, the bet back, no loss), so forfeits cannot move coins between accounts.
TEST_F(OneClientTest, NeverMovingVoidsTheMatchAndTheOpponentsProfileOpensFromItsPicture) {
  auto client = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*client), kFirstBonus);
  const std::string me = userIds_.at(0);
  ASSERT_NO_FATAL_FAILURE(EnterRoom(*client));
  ASSERT_TRUE(WaitForBoard(*client));

  // The robot's seat picture asks the server for its profile.
  ASSERT_TRUE(client->TapWhenShown(kOnline + "MRedDisplay/PlayerOneImage", 5));
  ASSERT_TRUE(client->Wait("GameOverCanvas/UserProfilePanel", 10));
  EXPECT_EQ(client->Text("GameOverCanvas/UserProfilePanel/Bg/UserName"), client->Text(kOnline + "MRedDisplay/PlayerOneName"));
  EXPECT_FALSE(client->Text("GameOverCanvas/UserProfilePanel/Bg/CoinTxt").empty());
  client->Ok("tap GameOverCanvas/UserProfilePanel/Bg/CloseButton");

  ASSERT_TRUE(client->Wait(kResult, 30)) << "no result after two turns let run out";
  EXPECT_EQ(client->Text(kWin + "ParaText"), "Match Draw");
  EXPECT_EQ(LedgerCoins(me), HouseRules::kStartCoins + kFirstBonus) << "the bet is back";
  const nlohmann::json user = LedgerUser(me)["user"];
  EXPECT_EQ(user.value("wins", 0) + user.value("losses", 0) + user.value("ties", 0), 0) << user.dump();
  ExpectLedgerConsistent();
}

TEST_F(OneClientTest, TheLeaderboardListsTheSignedInGuestWithTheirBalance) {
  auto client = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*client), kFirstBonus);
  const std::string name = client->Text(kHome + "UseName");
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(client->TapWhenShown(kHome + "LeaderboardButton"));
  const std::string row = "LeaderboardCanvas/LBPanel/SafeArea/LeaderboardScroll/Viewport/Content/LBRow/";
  ASSERT_TRUE(client->Wait(row + "UserName", 10));
  EXPECT_EQ(client->Text(row + "UserName"), name);
  EXPECT_EQ(client->Text(row + "UserCoins"), std::to_string(HouseRules::kStartCoins + kFirstBonus));
  EXPECT_EQ(client->Text("LeaderboardCanvas/LBPanel/SafeArea/UserName"), name);
  client->Ok("tap LeaderboardCanvas/LBPanel/SafeArea/CloseButton");
  EXPECT_TRUE(client->Wait("MainCanvas/HomePanel", 5));
  EXPECT_FALSE(client->Shown("LeaderboardCanvas/LBPanel"));
}

TEST_F(OneClientTest, TheDailyBonusIsPaidOnceADay) {
  {
    auto client = NewClient("a");
    ASSERT_EQ(SignInAsGuest(*client), kFirstBonus);
    EXPECT_TRUE(client->WaitForText(kHome + "UserCoins", std::to_string(HouseRules::kStartCoins + kFirstBonus)));
    client->Send("quit");
  }
  // The same installation starts again the same day: no second bonus.
  auto again = NewClient("a");
  again->Send("advance 6");
  // The reward-video button comes with the sign-in record, together with the bonus, if any.
  ASSERT_TRUE(again->Wait(kHome + "RewardVideo", 15));
  EXPECT_EQ(again->Text(kHome + "UserCoins"), std::to_string(HouseRules::kStartCoins + kFirstBonus));
  EXPECT_FALSE(again->Shown("DailyBonusCanvas/DBPanel"));
  const std::string me = userIds_.at(0);
  EXPECT_EQ(LedgerCoins(me), HouseRules::kStartCoins + kFirstBonus);
  int bonuses = 0;
  const nlohmann::json ledger = LedgerUser(me);
  for (const auto& row : ledger["recentLedger"]) bonuses += row.value("reason", "") == "bonus";
  EXPECT_EQ(bonuses, 1);
  ExpectLedgerConsistent();
}

TEST_F(OneClientTest, ARewardVideoWatchedToTheEndIsPaidThroughTheAdNetworkOnScreen) {
  // The ad network, simulated as local play runs it: it holds the secret, the game only its address.
  sos::test::ChildProcess network({"node", SOS_ADSIM, "--serve", "--port", "0", "--url", Url(), "--secret", "e2e-ad-secret"},
                                  sos::test::ChildProcess::Stderr::kDiscarded);
  const auto listening = network.ReadLine(std::chrono::seconds(20));
  ASSERT_TRUE(listening && listening->starts_with("ad network on 127.0.0.1:")) << listening.value_or("no line");
  const std::string networkUrl = "http://" + listening->substr(listening->rfind(' ') + 1) + "/";
  auto client = NewClient("a", {"--ad-network", networkUrl});
  ASSERT_EQ(SignInAsGuest(*client), kFirstBonus);
  const std::string me = userIds_.at(0);
  ASSERT_TRUE(client->TapWhenShown(kHome + "RewardVideo", 10));
  // The video stand-in plays on the game clock; at its end it tells the network, which calls the
  // server back; the server pays and says so ("SVDR").
  client->Send("advance 6");
  ASSERT_TRUE(client->Wait("MainCanvas/RewardAdPanel", 15)) << "no reward panel after \"SVDR\"";
  EXPECT_EQ(client->Text("MainCanvas/RewardAdPanel/Bg/RewardAmt"), std::to_string(HouseRules::kVideoCoins) + " WINGS");
  const std::string paid = std::to_string(HouseRules::kStartCoins + kFirstBonus + HouseRules::kVideoCoins);
  // The panel shows the balance the game holds when it opens: the paid one.
  EXPECT_EQ(client->Text("MainCanvas/RewardAdPanel/Bg/Coins"), paid);
  EXPECT_EQ(LedgerCoins(me), HouseRules::kStartCoins + kFirstBonus + HouseRules::kVideoCoins);
  const auto view = network.ReadLine(std::chrono::seconds(5));
  ASSERT_TRUE(view && view->starts_with("view ") && view->ends_with("user " + me + ": status 200")) << view.value_or("");
  const std::string event = view->substr(5, view->find(' ', 5) - 5);

  // The network repeating that view's callback pays nothing more.
  const auto [again, againOut] = server::contract::RunToEnd(
      {"node", SOS_ADSIM, "--user", me, "--url", Url(), "--secret", "e2e-ad-secret", "--event", event},
      std::chrono::seconds(20));
  EXPECT_EQ(LedgerCoins(me), HouseRules::kStartCoins + kFirstBonus + HouseRules::kVideoCoins) << againOut;
  client->Ok("tap MainCanvas/RewardAdPanel/Bg/CloseButton");
  EXPECT_TRUE(client->WaitForText(kHome + "UserCoins", paid)) << client->Text(kHome + "UserCoins");
  ExpectLedgerConsistent();
}

TEST_F(OneClientTest, ServerKilledShowsConnectionLostAndReConnectAfterTheRestartBringsTheUserBack) {
  auto client = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*client), kFirstBonus);
  const std::string me = userIds_.at(0);
  const std::uint16_t port = Port();
  KillServer();
  ASSERT_TRUE(client->Wait(kLostPanel, 30)) << "no connection-lost panel";

  ASSERT_NO_FATAL_FAILURE(StartServer(port));
  // The game keeps checking: the server is back, so it offers to reconnect, which signs in again
  // and goes on into online play.
  ASSERT_TRUE(client->TapWhenShown(kLostPanel + "/Bg/ReConnect", 30));
  EXPECT_TRUE(client->Wait("MainCanvas/HomePanel", 15));
  ASSERT_TRUE(client->TapWhenShown(kColours + "ConfirmButton", 15)) << "not back online";
  ASSERT_TRUE(client->Wait("MainCanvas/SelectRoomPanel", 10));
  const std::string balance = std::to_string(HouseRules::kStartCoins + kFirstBonus);
  EXPECT_EQ(client->Text(kRooms + "UserCoins"), balance);
  EXPECT_EQ(client->Text(kHome + "UserCoins"), balance);
  EXPECT_FALSE(client->Shown(kLostPanel));
  EXPECT_EQ(LedgerCoins(me), HouseRules::kStartCoins + kFirstBonus);
  ExpectLedgerConsistent();
}

}  // namespace
}  // namespace e2e
