// Two players on two installations of the game meet at a private table: one opens it and reads
// the code off the screen, the other types it; both reach the board through the room pairing's
// panels, and the match settles in the ledger as a room's does. A wrong code is refused with its
// sentence. Only real taps; the server is the real one.
#include <gtest/gtest.h>

#include <string>

#include "OnlineE2eWorld.hpp"

namespace e2e {
namespace {

constexpr std::int64_t kFirstBonus = 100;
constexpr std::int64_t kSignedIn = HouseRules::kStartCoins + kFirstBonus;

class FriendTableTest : public OnlineE2eWorld {
 protected:
  // No robot would ever sit at a private table; a long wait makes sure the pairing is the friend.
  FriendTableTest() {
    robotWaitSeconds = 60;
    turnSeconds = 10;
  }
};

TEST_F(FriendTableTest, AFriendTypesTheCodeBothPlayAndTheLeaverPaysTheBet) {
  auto a = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*a), kFirstBonus);
  auto b = NewClient("b");
  ASSERT_EQ(SignInAsGuest(*b), kFirstBonus);
  const std::string idA = userIds_.at(0);
  const std::string idB = userIds_.at(1);

  const std::string code = OpenFriendTable(*a);
  ASSERT_EQ(code.size(), 6u) << code << "; the server's log:\n" << server_->Log();
  EXPECT_EQ(a->Text(kFriendCode + "Bet"), "Bet: 100 wings");

  ASSERT_NO_FATAL_FAILURE(OpenRooms(*b));
  b->Ok("tap " + kRooms + "EnterCodeButton");
  // A code nobody opened: refused with its sentence, the panel stays for another try.
  ASSERT_NO_FATAL_FAILURE(TypeFriendCode(*b, code == "QQQQQQ" ? "RRRRRR" : "qqqqqq"));
  EXPECT_TRUE(b->WaitForText(kEnterCode + "Message", "No table has this code. Check it and try again.", 10))
      << b->Text(kEnterCode + "Message");

  ASSERT_NO_FATAL_FAILURE(TypeFriendCode(*b, code));
  ASSERT_TRUE(WaitForBoard(*b)) << server_->Log();
  ASSERT_TRUE(WaitForBoard(*a)) << server_->Log();
  EXPECT_EQ(a->Text(kOnline + "MGreenDisplay/PlayerTwoName"), b->Text(kHome + "UseName"));
  EXPECT_EQ(b->Text(kOnline + "MGreenDisplay/PlayerTwoName"), a->Text(kHome + "UseName"));

  // Both write an O, so the match counts; then the creator leaves and the friend wins the pot.
  ASSERT_NO_FATAL_FAILURE(BothMove(*a, *b));

  ASSERT_TRUE(a->TapWhenShown(kOnline + "HomeButton"));
  ASSERT_TRUE(a->TapWhenShown("GameOverCanvas/MultiplayerQuitGamePanel/Bg/YesButton", 5));
  // The leaver's game runs only while driven, its network included: it is stepped alongside so
  // that its "BL" leaves it.
  bool shown = false;
  for (int step = 0; step < 200 && !shown; ++step) {
    a->Send("wait #no-such-tag-anywhere 0.05");
    shown = b->Wait(kResult, 0.05);
  }
  ASSERT_TRUE(shown) << server_->Log();
  EXPECT_EQ(b->Text(kWin + "LeftTxt"), "Opponent Left!");
  EXPECT_EQ(LedgerCoins(idB), kSignedIn - HouseRules::kBet + HouseRules::kWinCoins);
  EXPECT_EQ(LedgerCoins(idA), kSignedIn - HouseRules::kBet);
  ExpectLedgerConsistent();
}

}  // namespace
}  // namespace e2e
