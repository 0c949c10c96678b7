// The result panel's second button against the real server, through real taps: two players who
// both ask for a rematch play a second match on a clean board, and an offer only one of them
// takes up runs out; after a robot match the button plays again in the same room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OnlineE2eWorld.hpp"

namespace e2e {
namespace {

constexpr std::int64_t kSignedIn = HouseRules::kStartCoins + HouseRules::kFirstBonus;
const std::string kButton = kWin + "RematchButton";
const std::string kLabel = kButton + "/Text";
const std::string kNote = kWin + "RematchNote";

bool Empty(const std::vector<std::string>& board) {
  return std::all_of(board.begin(), board.end(), [](const std::string& cell) { return cell.empty(); });
}

class RematchTest : public TwoGuestsWorld {
 protected:
  // Short turns: after one move each, the match ends on time-outs within seconds.
  RematchTest() { turnSeconds = 3; }

  // One letter each, then nobody moves: two time-outs in a row end the match, both see the result.
  void PlayToTimeOut() {
    ASSERT_NO_FATAL_FAILURE(BothMove(*a, *b));
    ASSERT_TRUE(StepUntil({a.get(), b.get()}, [&] { return a->Shown(kResult) && b->Shown(kResult); }, 40))
        << "no result panels; the server's log:\n" << server_->Log();
  }

  // Steps both until both buttons read `label`.
  bool BothRead(const std::string& label, double seconds) {
    return StepUntil({a.get(), b.get()}, [&] { return a->Text(kLabel) == label && b->Text(kLabel) == label; }, seconds);
  }
};

TEST_F(RematchTest, BothAskAndPlayASecondMatchOnACleanBoardWhoseOfferRunsOutWhenOnlyOneAsks) {
  ASSERT_NO_FATAL_FAILURE(EnterRoom(*a));
  ASSERT_NO_FATAL_FAILURE(EnterRoom(*b));
  ASSERT_TRUE(WaitForBoard(*a));
  ASSERT_TRUE(WaitForBoard(*b));
  ASSERT_NO_FATAL_FAILURE(PlayToTimeOut());
  ASSERT_TRUE(a->Shown(kButton) && b->Shown(kButton));
  EXPECT_EQ(a->Text(kLabel), "Rematch");

  // ---- Both ask: a first, then b, told that a is ready ----
  ASSERT_TRUE(a->TapWhenShown(kButton, 5));
  ASSERT_TRUE(StepUntil({a.get(), b.get()}, [&] { return b->Text(kNote).starts_with("Rematch? (opponent is ready)"); }, 10))
      << "b was not told of the ask: " << b->Text(kNote);
  EXPECT_EQ(a->Text(kLabel), "Waiting…");
  EXPECT_TRUE(a->Text(kNote).starts_with("Waiting for opponent…")) << a->Text(kNote);
  ASSERT_TRUE(b->TapWhenShown(kButton, 5));

  // The same match panel and lead-in as a room's, to a board of its own.
  ASSERT_TRUE(WaitForBoard(*a)) << "no second match for a; the server's log:\n" << server_->Log();
  ASSERT_TRUE(WaitForBoard(*b)) << "no second match for b";
  for (DriveClient* player : {a.get(), b.get()}) {
    EXPECT_FALSE(player->Shown(kResult));
    EXPECT_TRUE(Empty(Board(*player))) << "a letter of the first match is left";
    EXPECT_EQ(player->Text(kOnline + "MRedDisplay/PlayerOneScore"), "0");
    EXPECT_EQ(player->Text(kOnline + "MGreenDisplay/PlayerTwoScore"), "0");
  }
  EXPECT_NE(MyTurn(*a), MyTurn(*b)) << "one first mover";
  // The first match settled (the pot less the rake to its winner), the second's bets in escrow.
  EXPECT_EQ(LedgerCoins(userIds_[0]) + LedgerCoins(userIds_[1]),
            2 * kSignedIn - 2 * HouseRules::kBet + HouseRules::kWinCoins - 2 * HouseRules::kBet);
  ExpectLedgerConsistent();

  // ---- The second match ends; only a asks, and the offer runs out ----
  ASSERT_NO_FATAL_FAILURE(PlayToTimeOut());
  ASSERT_TRUE(a->TapWhenShown(kButton, 5));
  ASSERT_TRUE(BothRead("Rematch expired", 25)) << a->Text(kLabel) << " / " << b->Text(kLabel);
  EXPECT_FALSE(a->Shown(kNote));
  ASSERT_TRUE(StepUntil({a.get(), b.get()}, [&] { return !a->Shown(kButton) && !b->Shown(kButton); }, 10))
      << "the ended offer's button stays";
  EXPECT_TRUE(a->Shown(kResult)) << "the result stays until closed";

  ASSERT_TRUE(a->TapWhenShown(kWin + "CloseButton"));
  ASSERT_TRUE(a->Wait("MainCanvas/HomePanel", 10));
  const std::int64_t total = 2 * kSignedIn - 4 * HouseRules::kBet + 2 * HouseRules::kWinCoins;
  EXPECT_EQ(LedgerCoins(userIds_[0]) + LedgerCoins(userIds_[1]), total) << "two matches, each with its rake";
  EXPECT_TRUE(a->WaitForText(kHome + "UserCoins", std::to_string(LedgerCoins(userIds_[0]))));
  ExpectLedgerConsistent();
}

class PlayAgainTest : public OnlineE2eWorld {};

// A player who never moves against the robot: the match is void (told as a draw), and "Play
// again" enters the same room at once, to a new match against a robot.
TEST_F(PlayAgainTest, AfterARobotMatchPlayAgainEntersTheSameRoom) {
  auto client = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*client), HouseRules::kFirstBonus);
  ASSERT_NO_FATAL_FAILURE(EnterRoom(*client));
  ASSERT_TRUE(WaitForBoard(*client));
  ASSERT_TRUE(StepUntil({client.get()}, [&] { return client->Shown(kResult); }, 30)) << "no result";
  ASSERT_TRUE(client->Shown(kButton));
  EXPECT_EQ(client->Text(kLabel), "Play again");
  EXPECT_FALSE(client->Shown(kNote));

  ASSERT_TRUE(client->TapWhenShown(kButton, 5));
  EXPECT_TRUE(client->Wait(kMatch + "OpponentName", 5)) << "the match panel, seeking";
  ASSERT_TRUE(WaitForBoard(*client)) << "no second match; the server's log:\n" << server_->Log();
  EXPECT_FALSE(client->Shown(kResult));
  EXPECT_EQ(client->Text(kOnline + "MRedDisplay/PlayerOneScore"), "0");
  const std::vector<std::string> board = Board(*client);
  EXPECT_LE(std::count_if(board.begin(), board.end(), [](const std::string& cell) { return !cell.empty(); }), 1)
      << "at most the robot's opening letter";
  EXPECT_EQ(LedgerCoins(userIds_[0]), kSignedIn - HouseRules::kBet) << "the void match's bet back, the new one's held";
  ExpectLedgerConsistent();
}

}  // namespace
}  // namespace e2e
