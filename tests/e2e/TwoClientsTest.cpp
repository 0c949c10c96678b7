// Two players on two installations of the game (two data folders, so two device identifiers and
// two guest accounts) paired by the real server: a whole match, leaving a match, and a player's
// game killed during one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OnlineE2eWorld.hpp"

namespace e2e {
namespace {

constexpr std::int64_t kSignedIn = HouseRules::kStartCoins + HouseRules::kFirstBonus;

class TwoClientsTest : public TwoGuestsWorld {
 protected:
  // Turns long enough that nobody loses on time while the test looks at the other game.
  TwoClientsTest() { turnSeconds = 10; }

  // Both into the 100 room, paired with each other, through the lead-in.
  void Pair() {
    ASSERT_NO_FATAL_FAILURE(EnterRoom(*a));
    ASSERT_NO_FATAL_FAILURE(EnterRoom(*b));
    ASSERT_TRUE(WaitForBoard(*a));
    ASSERT_TRUE(WaitForBoard(*b));
    EXPECT_EQ(a->Text(kOnline + "MRedDisplay/PlayerOneName"), b->Text(kHome + "UseName"));
    EXPECT_EQ(b->Text(kOnline + "MRedDisplay/PlayerOneName"), a->Text(kHome + "UseName"));
  }

  // The other player wins because `leaver` is gone: the result panel says so, and the ledger
  // holds the bet lost and the pot won.
  // A game runs only while the test drives it, its network loop included: `leaver`, when still
  // running, is stepped alongside so that what it sends on its way out leaves it.
  void ExpectWonByDeparture(DriveClient& winner, DriveClient* leaver, const std::string& winnerId,
                            const std::string& leaverId) {
    bool shown = false;
    for (int step = 0; step < 200 && !shown; ++step) {
      if (leaver) leaver->Send("wait #no-such-tag-anywhere 0.05");
      shown = winner.Wait(kResult, 0.05);
    }
    ASSERT_TRUE(shown) << "no result for the one who stayed; the server's log:\n" << server_->Log();
    EXPECT_EQ(winner.Text(kWin + "ParaText"), "You win " + std::to_string(HouseRules::kWinCoins) + " wings");
    EXPECT_EQ(winner.Text(kWin + "LeftTxt"), "Opponent Left!") << "the server's log:\n" << server_->Log();
    EXPECT_EQ(LedgerCoins(winnerId), kSignedIn - HouseRules::kBet + HouseRules::kWinCoins);
    EXPECT_EQ(LedgerCoins(leaverId), kSignedIn - HouseRules::kBet);
    EXPECT_EQ(LedgerUser(leaverId)["user"].value("losses", -1), 1);
    ExpectLedgerConsistent();
  }
};

// A match played out by both players: one board on both screens, opposite results, the pot paid
// to the winner (or both bets back on a draw), and home shows the settled balances.
TEST_F(TwoClientsTest, AWholeMatchEndsOnOneBoardWithOppositeResultsAndSettledBalances) {
  ASSERT_NO_FATAL_FAILURE(Pair());
  ASSERT_TRUE(PlayToResults({a.get(), b.get()}, 90)) << "no result panels";

  const std::vector<std::string> board = Board(*a);
  EXPECT_EQ(board, Board(*b)) << "both show the same board";
  EXPECT_GT(std::count_if(board.begin(), board.end(), [](const std::string& cell) { return !cell.empty(); }), 0)
      << "a match played to its end, not lost on time";
  EXPECT_EQ(a->Text(kWin + "LeftTxt").find("Time-Out"), std::string::npos);
  for (const char* field : {"WinUserName", "WinSOSCount", "LoseUserName", "LoseSOSCount"})
    EXPECT_EQ(a->Text(kWin + field), b->Text(kWin + field)) << field;

  const std::string won = "You win " + std::to_string(HouseRules::kWinCoins) + " wings";
  const std::string headA = a->Text(kWin + "ParaText");
  const std::string headB = b->Text(kWin + "ParaText");
  std::int64_t expectA = kSignedIn - HouseRules::kBet;
  std::int64_t expectB = kSignedIn - HouseRules::kBet;
  if (headA == "Match Draw") {
    EXPECT_EQ(headB, "Match Draw");
    expectA += HouseRules::kBet;
    expectB += HouseRules::kBet;
  } else {
    EXPECT_TRUE((headA == won && headB == "You Lost!") || (headA == "You Lost!" && headB == won)) << headA << " / " << headB;
    (headA == won ? expectA : expectB) += HouseRules::kWinCoins;
    const std::string winnerName = (headA == won ? a : b)->Text(kHome + "UseName");
    EXPECT_EQ(a->Text(kWin + "WinUserName"), winnerName);
  }
  EXPECT_EQ(LedgerCoins(userIds_[0]), expectA);
  EXPECT_EQ(LedgerCoins(userIds_[1]), expectB);

  // Closing the result goes home, where the server's balance arrives.
  for (auto* client : {a.get(), b.get()}) ASSERT_TRUE(client->TapWhenShown(kWin + "CloseButton"));
  EXPECT_TRUE(a->WaitForText(kHome + "UserCoins", std::to_string(expectA))) << a->Text(kHome + "UserCoins");
  EXPECT_TRUE(b->WaitForText(kHome + "UserCoins", std::to_string(expectB))) << b->Text(kHome + "UserCoins");
  ExpectLedgerConsistent();
}

// The first mover's game opens its board with the turn its own, and its player may write at
// once, while the server's lead-in (longer by a little slack) still runs: the letter reaches the
// other board, the turn passes, and the line it starts scores for its writer on both screens.
TEST_F(TwoClientsTest, TheFirstMoverTapsTheMomentItsBoardOpens) {
  ASSERT_NO_FATAL_FAILURE(Pair());
  DriveClient* mover = MyTurn(*a) ? a.get() : b.get();
  DriveClient* other = mover == a.get() ? b.get() : a.get();
  ASSERT_TRUE(MyTurn(*mover));
  ASSERT_FALSE(MyTurn(*other)) << "one first mover";
  const std::vector<DriveClient*> both{a.get(), b.get()};
  auto letterAt = [](DriveClient& client, int x, int y) { return Board(client)[static_cast<std::size_t>(y * 7 + x)]; };

  TapCell(*mover, 0, 0, "S");
  ASSERT_TRUE(StepUntil(both, [&] { return !letterAt(*other, 0, 0).empty(); }, 15))
      << "the early letter never reached the other board; the server's log:\n" << server_->Log();
  EXPECT_EQ(letterAt(*other, 0, 0), letterAt(*mover, 0, 0));
  ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(*other); }, 15)) << "the turn did not pass";

  TapCell(*other, 1, 0, "O");
  ASSERT_TRUE(StepUntil(both, [&] { return !letterAt(*mover, 1, 0).empty() && MyTurn(*mover); }, 15));
  TapCell(*mover, 2, 0, "S");
  // The mover sits on the green side of its own screen and on the red side of the other's.
  EXPECT_TRUE(mover->WaitForText(kOnline + "MGreenDisplay/PlayerTwoScore", "1"))
      << mover->Text(kOnline + "MGreenDisplay/PlayerTwoScore");
  EXPECT_TRUE(other->WaitForText(kOnline + "MRedDisplay/PlayerOneScore", "1"))
      << other->Text(kOnline + "MRedDisplay/PlayerOneScore");
  EXPECT_EQ(Board(*a), Board(*b)) << "both show the same board";
}

TEST_F(TwoClientsTest, LeavingMidMatchHandsTheOtherTheWin) {
  ASSERT_NO_FATAL_FAILURE(Pair());
  ASSERT_NO_FATAL_FAILURE(BothMove(*a, *b));
  ASSERT_TRUE(a->TapWhenShown(kOnline + "HomeButton"));
  ASSERT_TRUE(a->TapWhenShown("GameOverCanvas/MultiplayerQuitGamePanel/Bg/YesButton", 5));
  EXPECT_TRUE(a->Wait("MainCanvas/HomePanel", 10));
  ASSERT_NO_FATAL_FAILURE(ExpectWonByDeparture(*b, a.get(), userIds_[1], userIds_[0]));
  EXPECT_TRUE(a->WaitForText(kHome + "UserCoins", std::to_string(kSignedIn - HouseRules::kBet)))
      << a->Text(kHome + "UserCoins");
}

TEST_F(TwoClientsTest, AGameKilledMidMatchLosesByDisconnect) {
  ASSERT_NO_FATAL_FAILURE(Pair());
  ASSERT_NO_FATAL_FAILURE(BothMove(*a, *b));
  a->Kill();
  ASSERT_NO_FATAL_FAILURE(ExpectWonByDeparture(*b, nullptr, userIds_[1], userIds_[0]));
  ASSERT_TRUE(b->TapWhenShown(kWin + "CloseButton"));
  EXPECT_TRUE(b->WaitForText(kHome + "UserCoins", std::to_string(kSignedIn - HouseRules::kBet + HouseRules::kWinCoins)))
      << b->Text(kHome + "UserCoins");
}

}  // namespace
}  // namespace e2e
