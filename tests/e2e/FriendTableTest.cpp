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
const std::string kPicker = "MainCanvas/FriendBetPanel/Bg/";
const std::string kCodePanel = "MainCanvas/FriendCodePanel/Bg/";
const std::string kEnter = "MainCanvas/EnterCodePanel/Bg/";

class FriendTableTest : public OnlineE2eWorld {
 protected:
  // No robot would ever sit at a private table; a long wait makes sure the pairing is the friend.
  FriendTableTest() {
    robotWaitSeconds = 60;
    turnSeconds = 10;
  }

  // Home → Online → Confirm: the room panel.
  static void OpenRooms(DriveClient& client) {
    ASSERT_TRUE(client.TapWhenShown(kHome + "OnlineButton"));
    ASSERT_TRUE(client.Wait("MainCanvas/ColorSelectionPanel", 15));
    client.Send("advance 1");
    client.Ok("tap " + kColours + "ConfirmButton");
    ASSERT_TRUE(client.Wait("MainCanvas/SelectRoomPanel", 5));
  }

  // The Enter-code panel's field gets `code`, as a player types it, and "Join" is tapped.
  static void EnterCode(DriveClient& client, const std::string& code) {
    client.Ok("tap " + kEnter + "CodeField");
    client.Ok("key backspace 12");
    client.Ok("type " + code);
    client.Ok("tap " + kEnter + "JoinButton");
  }
};

TEST_F(FriendTableTest, AFriendTypesTheCodeBothPlayAndTheLeaverPaysTheBet) {
  auto a = NewClient("a");
  ASSERT_EQ(SignInAsGuest(*a), kFirstBonus);
  auto b = NewClient("b");
  ASSERT_EQ(SignInAsGuest(*b), kFirstBonus);
  const std::string idA = userIds_.at(0);
  const std::string idB = userIds_.at(1);

  ASSERT_NO_FATAL_FAILURE(OpenRooms(*a));
  a->Ok("tap " + kRooms + "FriendButton");
  a->Ok("tap " + kPicker + "Bet100");
  ASSERT_TRUE(a->Wait("MainCanvas/FriendCodePanel", 10)) << server_->Log();
  const std::string code = a->Text(kCodePanel + "CodeBox/Code");
  ASSERT_EQ(code.size(), 6u) << code;
  EXPECT_EQ(a->Text(kCodePanel + "Bet"), "Bet: 100 wings");

  ASSERT_NO_FATAL_FAILURE(OpenRooms(*b));
  b->Ok("tap " + kRooms + "EnterCodeButton");
  // A code nobody opened: refused with its sentence, the panel stays for another try.
  ASSERT_NO_FATAL_FAILURE(EnterCode(*b, code == "QQQQQQ" ? "RRRRRR" : "qqqqqq"));
  EXPECT_TRUE(b->WaitForText(kEnter + "Message", "No table has this code. Check it and try again.", 10))
      << b->Text(kEnter + "Message");

  ASSERT_NO_FATAL_FAILURE(EnterCode(*b, code));
  ASSERT_TRUE(WaitForBoard(*b)) << server_->Log();
  ASSERT_TRUE(WaitForBoard(*a)) << server_->Log();
  EXPECT_EQ(a->Text(kOnline + "MGreenDisplay/PlayerTwoName"), b->Text(kHome + "UseName"));
  EXPECT_EQ(b->Text(kOnline + "MGreenDisplay/PlayerTwoName"), a->Text(kHome + "UseName"));

  // Both write an O, so the match counts; then the creator leaves and the friend wins the pot.
  DriveClient* mover = MyTurn(*a) ? a.get() : b.get();
  DriveClient* other = mover == a.get() ? b.get() : a.get();
  const std::vector<DriveClient*> both{a.get(), b.get()};
  TapCell(*mover, 0, 0, "O");
  ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(*other); }, 15)) << "the first move was not played";
  TapCell(*other, 6, 6, "O");
  ASSERT_TRUE(StepUntil(both, [&] { return MyTurn(*mover); }, 15)) << "the second move was not played";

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
