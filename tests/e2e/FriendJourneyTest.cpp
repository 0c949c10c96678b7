// Two friends' evening, end to end through real taps against the real server: one opens a
// private table and the other types its code, they play it out, both ask for a rematch, and in
// the rematch one game dies and is started again on its data folder, comes back to the board as
// it stood and finishes the match. Every step settles in the ledger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineE2eWorld.hpp"

namespace e2e {
namespace {

const std::string kRematch = kWin + "RematchButton";

class FriendJourneyTest : public TwoGuestsWorld {
 protected:
  // Turns long enough that the one whose turn runs while the other's game starts again never
  // times out; the seat is kept well beyond that start.
  FriendJourneyTest() {
    turnSeconds = 10;
    rejoinSeconds = 20;
  }

  // Both steps until both show their result panels, after playing every turn that comes.
  void PlayOut() {
    ASSERT_TRUE(PlayToResults({a.get(), b.get()}, 120)) << "no result panels; the server's log:\n" << server_->Log();
    EXPECT_EQ(Board(*a), Board(*b)) << "both show the same board";
    EXPECT_EQ(a->Text(kWin + "WinUserName"), b->Text(kWin + "WinUserName"));
  }
};

TEST_F(FriendJourneyTest, AFriendByCodeARematchAndAGameThatDiesAndComesBackMidMatch) {
  // ---- The table by code ----
  const std::string code = OpenFriendTable(*a);
  ASSERT_EQ(code.size(), 6u) << code << "; the server's log:\n" << server_->Log();
  ASSERT_NO_FATAL_FAILURE(OpenRooms(*b));
  b->Ok("tap " + kRooms + "EnterCodeButton");
  ASSERT_TRUE(b->Wait("MainCanvas/EnterCodePanel", 5));
  ASSERT_NO_FATAL_FAILURE(TypeFriendCode(*b, code));
  ASSERT_TRUE(WaitForBoard(*a)) << server_->Log();
  ASSERT_TRUE(WaitForBoard(*b)) << server_->Log();
  ASSERT_NO_FATAL_FAILURE(PlayOut());
  ExpectLedgerConsistent();

  // ---- The rematch, asked for by both ----
  ASSERT_TRUE(a->TapWhenShown(kRematch, 5));
  ASSERT_TRUE(StepUntil({a.get(), b.get()}, [&] { return b->Text(kWin + "RematchNote").starts_with("Rematch?"); }, 10))
      << "b was not told of the ask";
  ASSERT_TRUE(b->TapWhenShown(kRematch, 5));
  ASSERT_TRUE(WaitForBoard(*a)) << "no rematch; the server's log:\n" << server_->Log();
  ASSERT_TRUE(WaitForBoard(*b));
  for (DriveClient* player : {a.get(), b.get()})
    for (const std::string& cell : Board(*player)) ASSERT_TRUE(cell.empty()) << "a letter of the first match is left";
  ASSERT_NO_FATAL_FAILURE(BothMove(*a, *b));

  // ---- The game waiting for the other's move dies, and is started again on its folder ----
  const bool aWaits = !MyTurn(*a);
  std::unique_ptr<DriveClient>& dropped = aWaits ? a : b;
  DriveClient& stays = aWaits ? *b : *a;
  const std::vector<std::string> before = Board(stays);
  dropped->Kill();
  dropped = NewClient(aWaits ? "a" : "b");
  dropped->Send("advance 3");
  ASSERT_TRUE(dropped->Wait("MainCanvas/MultiplayerPlayingScreenBg", 15))
      << "the match did not come back; the server's log:\n" << server_->Log();
  ASSERT_TRUE(StepUntil({a.get(), b.get()}, [&] { return Board(*dropped) == before; }, 10))
      << "the board did not come back as it stood";
  EXPECT_FALSE(dropped->Shown("MainCanvas/HomePanel"));

  ASSERT_NO_FATAL_FAILURE(PlayOut());
  // Two matches of 100 between the two: each either a draw (both bets back) or a pot of 180 won.
  const std::int64_t both = LedgerCoins(userIds_[0]) + LedgerCoins(userIds_[1]);
  const std::int64_t start = 2 * (HouseRules::kStartCoins + HouseRules::kFirstBonus);
  const std::int64_t rake = 2 * HouseRules::kBet - HouseRules::kWinCoins;
  EXPECT_TRUE(both == start || both == start - rake || both == start - 2 * rake) << both;
  ExpectLedgerConsistent();
}

}  // namespace
}  // namespace e2e
