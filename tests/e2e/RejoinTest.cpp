// A player whose game dies during an online match and comes back: the server keeps the seat for
// `rejoinSeconds`, the other player sees the absent side marked "reconnecting…", and the game
// started again on the same data folder (the same guest) signs in as a returning guest does and
// is taken back into the match as it stood, to its end. Past the window the other wins as before.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "OnlineE2eWorld.hpp"

namespace e2e {
namespace {

constexpr std::int64_t kSignedIn = HouseRules::kStartCoins + 100;  // the first day's bonus
const std::string kRedMark = kOnline + "MRedDisplay/ReconnectingMark";
const std::string kGreenMark = kOnline + "MGreenDisplay/ReconnectingMark";

std::string CellPath(int x, int y) { return "Board/Cell[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

// Who wrote each cell ("" when empty), by name, as this game shows it: the seat tag of the cell
// and the name on that seat's side. Two screens of one match agree whatever their colours.
std::vector<std::string> Writers(DriveClient& client) {
  const std::string red = client.Text(kOnline + "MRedDisplay/PlayerOneName");
  const std::string green = client.Text(kOnline + "MGreenDisplay/PlayerTwoName");
  std::vector<std::string> out;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const std::string tag = client.Send("get " + CellPath(x, y)).value("tag", "?");
      out.push_back(tag == "PlayerOne" ? red : tag == "PlayerTwo" ? green : tag == "EmptyCell" ? "" : "?");
    }
  return out;
}

// Each name's score as this game shows it.
std::map<std::string, std::string> Scores(DriveClient& client) {
  return {{client.Text(kOnline + "MRedDisplay/PlayerOneName"), client.Text(kOnline + "MRedDisplay/PlayerOneScore")},
          {client.Text(kOnline + "MGreenDisplay/PlayerTwoName"), client.Text(kOnline + "MGreenDisplay/PlayerTwoScore")}};
}

class RejoinTest : public OnlineE2eWorld {
 protected:
  // No robot; turns long enough that the waiting player never times out while the other's game
  // starts again, which takes well under the window.
  RejoinTest() {
    robotWaitSeconds = 60;
    turnSeconds = 10;
    rejoinSeconds = 20;
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OnlineE2eWorld::SetUp());
    for (const char* name : {"stays", "drops"}) {
      players_[name] = NewClient(name);
      ASSERT_EQ(SignInAsGuest(*players_[name]), 100);
    }
    ASSERT_NO_FATAL_FAILURE(EnterRoom(Stays()));
    ASSERT_NO_FATAL_FAILURE(EnterRoom(Drops()));
    ASSERT_TRUE(WaitForBoard(Stays()));
    ASSERT_TRUE(WaitForBoard(Drops()));
    // Each writes an O, so the match counts; the one who "drops" writes second, then waits.
    const std::vector<DriveClient*> both{&Stays(), &Drops()};
    DriveClient& first = MyTurn(Stays()) ? Stays() : Drops();
    DriveClient& second = &first == &Stays() ? Drops() : Stays();
    TapCell(first, 0, 0, "O");
    ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(second); }, 15)) << "the first move was not played";
    TapCell(second, 6, 6, "O");
    ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(first); }, 15)) << "the second move was not played";
    staysId_ = userIds_[0];
    dropsId_ = userIds_[1];
    if (&first == &Drops()) {
      // The one whose game dies is the one waiting for the other's move: no turn of theirs runs out.
      TapCell(first, 1, 1, "S");
      ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(Stays()); }, 15)) << "the third move was not played";
    }
  }

  DriveClient& Stays() { return *players_["stays"]; }
  DriveClient& Drops() { return *players_["drops"]; }

  // Kills the game of "drops" as a dying phone would, and steps the other until its screen marks
  // the absent side (the player who stays picked green in the lobby: the opponent is red).
  void KillDrops() {
    Drops().Kill();
    EXPECT_TRUE(Stays().Wait(kRedMark, 10)) << "no mark for the absent opponent; the server's log:\n" << server_->Log();
    EXPECT_FALSE(Stays().Shown(kGreenMark));
  }

  // The game of "drops" started again on its data folder: the launch screen, then home and the
  // sign-in by themselves, as for any returning guest.
  void StartDropsAgain() {
    players_["drops"] = NewClient("drops");
    Drops().Send("advance 3");
  }

  std::map<std::string, std::unique_ptr<DriveClient>> players_;
  std::string staysId_;
  std::string dropsId_;
};

TEST_F(RejoinTest, AGameKilledMidMatchComesBackToTheBoardAsItWasAndPlaysItToTheEnd) {
  const std::vector<std::string> writers = Writers(Stays());
  const std::map<std::string, std::string> scores = Scores(Stays());
  ASSERT_NO_FATAL_FAILURE(KillDrops());

  StartDropsAgain();
  ASSERT_TRUE(Drops().Wait("MainCanvas/MultiplayerPlayingScreenBg", 15))
      << "the match did not come back; the server's log:\n" << server_->Log();
  ASSERT_TRUE(Drops().Wait(CellPath(6, 6), 5));
  EXPECT_FALSE(Drops().Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(Drops().Shown("DailyBonusCanvas"));
  EXPECT_FALSE(Drops().Shown(kLostPanel));
  EXPECT_EQ(Writers(Drops()), writers) << "every letter with its writer";
  EXPECT_EQ(Board(Drops()), Board(Stays())) << "the same letters";
  EXPECT_EQ(Scores(Drops()), scores);
  EXPECT_FALSE(MyTurn(Drops())) << "the other player's turn runs on";
  // The other one sees them back.
  EXPECT_TRUE(StepUntil({&Stays(), &Drops()}, [&] { return !Stays().Shown(kRedMark); }, 10)) << "the mark stayed";

  ASSERT_TRUE(PlayToResults({&Stays(), &Drops()}, 120)) << "no result panels; the server's log:\n" << server_->Log();
  EXPECT_EQ(Board(Drops()), Board(Stays())) << "both show the same board";
  EXPECT_EQ(Stays().Text(kWin + "LeftTxt").find("Time-Out"), std::string::npos);
  for (const char* field : {"WinUserName", "WinSOSCount", "LoseUserName", "LoseSOSCount"})
    EXPECT_EQ(Stays().Text(kWin + field), Drops().Text(kWin + field)) << field;
  EXPECT_FALSE(Stays().Shown(kRedMark));

  const std::string won = "You win " + std::to_string(HouseRules::kWinCoins) + " wings";
  std::int64_t stays = kSignedIn - HouseRules::kBet;
  std::int64_t drops = kSignedIn - HouseRules::kBet;
  const std::string head = Stays().Text(kWin + "ParaText");
  if (head == "Match Draw") {
    stays += HouseRules::kBet;
    drops += HouseRules::kBet;
  } else {
    (head == won ? stays : drops) += HouseRules::kWinCoins;
  }
  EXPECT_EQ(LedgerCoins(staysId_), stays);
  EXPECT_EQ(LedgerCoins(dropsId_), drops);
  ExpectLedgerConsistent();
  // Home afterwards, with the settled balance.
  ASSERT_TRUE(Drops().TapWhenShown(kWin + "CloseButton"));
  EXPECT_TRUE(Drops().WaitForText(kHome + "UserCoins", std::to_string(drops))) << Drops().Text(kHome + "UserCoins");
  EXPECT_FALSE(Drops().Shown("MainCanvas/MultiplayerPlayingScreenBg"));
}

class RejoinLateTest : public RejoinTest {
 protected:
  RejoinLateTest() { rejoinSeconds = 3; }
};

TEST_F(RejoinLateTest, PastTheWindowTheOtherWinsAsTheOpponentLeftAndTheLateGameGoesHome) {
  ASSERT_NO_FATAL_FAILURE(KillDrops());
  ASSERT_TRUE(Stays().Wait(kResult, 15)) << "no result; the server's log:\n" << server_->Log();
  EXPECT_EQ(Stays().Text(kWin + "LeftTxt"), "Opponent Left!");
  EXPECT_EQ(Stays().Text(kWin + "ParaText"), "You win " + std::to_string(HouseRules::kWinCoins) + " wings");
  EXPECT_FALSE(Stays().Shown(kRedMark)) << "the result takes the mark away";

  StartDropsAgain();
  ASSERT_TRUE(Drops().Wait("MainCanvas/HomePanel", 15));
  EXPECT_TRUE(Drops().WaitForText(kHome + "UserCoins", std::to_string(kSignedIn - HouseRules::kBet)))
      << Drops().Text(kHome + "UserCoins");
  EXPECT_FALSE(Drops().Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_EQ(LedgerCoins(staysId_), kSignedIn - HouseRules::kBet + HouseRules::kWinCoins);
  EXPECT_EQ(LedgerCoins(dropsId_), kSignedIn - HouseRules::kBet);
  ExpectLedgerConsistent();
}

}  // namespace
}  // namespace e2e
