// Playing a friend by code through real taps on the room panel, against a scripted server: the
// creator's bet picker and code panel, the joiner's Enter-code panel, both into the match panel
// and lead-in of a room pairing, and every refusal said on the panel it concerns.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "OnlineScenario.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/InputField.hpp"
#include "game/online/FriendTable.hpp"

namespace scenariotest {
namespace {

const std::string kFriendButton = kRooms + "FriendButton";
const std::string kEnterButton = kRooms + "EnterCodeButton";
const std::string kPicker = "MainCanvas/FriendBetPanel";
const std::string kCodePanel = "MainCanvas/FriendCodePanel";
const std::string kEnter = "MainCanvas/EnterCodePanel";

Json Ftr(const char* code = "K7MQ2X") { return Json{{"code", code}, {"coins", 500}, {"seconds", 600}}; }

class FriendTableScenarioTest : public OnlineScenarioTest {
 protected:
  // Home → Online → Confirm: the room panel, with its two friend buttons.
  void OpenRooms() {
    world.Tap(kHome + "OnlineButton");
    ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/ColorSelectionPanel"); }, "colour panel"));
    world.Tap(kColours + "ConfirmButton");
    ASSERT_TRUE(world.Shown("MainCanvas/SelectRoomPanel"));
  }
  // The room panel, "Play a friend", the 500 bet: the code panel shows the server's code.
  void OpenTable() {
    server.Script("FT", {ScriptedServer::Message("FTR", Ftr())});
    ASSERT_NO_FATAL_FAILURE(OpenRooms());
    world.Tap(kFriendButton);
    ASSERT_TRUE(world.Shown(kPicker));
    world.Tap(kPicker + "/Bg/Bet500");
    EXPECT_EQ(Raw("FT"), R"({"en":"FT","data":{"coins":"500"}})");
    ASSERT_TRUE(StepUntil([this] { return world.Shown(kCodePanel); }, "the code panel"));
  }
  // The room panel, "Enter code", `typed` typed into the field.
  void TypeCode(const std::string& typed) {
    ASSERT_NO_FATAL_FAILURE(OpenRooms());
    world.Tap(kEnterButton);
    ASSERT_TRUE(world.Shown(kEnter));
    world.Tap(kEnter + "/Bg/CodeField");
    world.Runner().Type(typed);
    world.Step();
  }
  std::string Field() {
    auto* field = world.Find(kEnter + "/Bg/CodeField")->GetComponent<engine::InputField>();
    return field ? field->Text() : "<no field>";
  }
  void ExpectLeadInToTheBoard() {
    Push("GST", {{"timer", 5}});
    ASSERT_TRUE(StepUntil([] { return game::PlayerDetails::gsttimer == 5; }, "GST"));
    world.Advance(5.6);
    EXPECT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
    EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  }
  bool DebugLineNames(const std::string& part) {
    for (const auto& line : world.LinesAt(engine::LogLevel::Debug))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

// The creator: the code large with its bet, the invitation with the code, and the pairing that
// reaches the creator only as "PD" and "GST" goes through the room pairing's match panel.
TEST_F(FriendTableScenarioTest, TheCreatorSeesTheCodeSharesItAndIsPairedThroughTheMatchPanel) {
  ASSERT_NO_FATAL_FAILURE(OpenTable());
  EXPECT_FALSE(world.Shown(kPicker));
  EXPECT_EQ(world.TextOf(kCodePanel + "/Bg/CodeBox/Code"), "K7MQ2X");
  EXPECT_EQ(world.TextOf(kCodePanel + "/Bg/Bet"), "Bet: 500 wings");
  EXPECT_EQ(world.TextOf(kCodePanel + "/Bg/Label"), "Your table code, good for 10 minutes");
  EXPECT_EQ(world.TextOf(kCodePanel + "/Bg/Waiting"), "Waiting for your friend\u2026");
  world.Tap(kCodePanel + "/Bg/ShareButton");
  world.Step();
  ASSERT_EQ(world.Device().shares.size(), 1u);
  EXPECT_EQ(world.Device().shares[0].body,
            "Join me in SOS Quorvel: Online Multiplayer Game\nhttps://quorvel.page.link/sos-online\n"
            "My table code: K7MQ2X");

  Push("PD", PD());
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(onlinetest::kMatch + "OpponentName") == "Them"; },
                        "the paired match panel"));
  EXPECT_FALSE(world.Shown(kCodePanel));
  ASSERT_NO_FATAL_FAILURE(ExpectLeadInToTheBoard());
}

// Cancel closes the table ("FC") and goes back to the room panel, which still works as before.
TEST_F(FriendTableScenarioTest, CancelSendsFCAndLeavesTheRoomPanelAsItWas) {
  ASSERT_NO_FATAL_FAILURE(OpenTable());
  world.Tap(kCodePanel + "/Bg/CancelButton");
  EXPECT_EQ(Raw("FC"), R"({"en":"FC","data":[""]})");
  EXPECT_FALSE(world.Shown(kCodePanel));
  EXPECT_TRUE(world.Shown("MainCanvas/SelectRoomPanel"));
  world.Tap(kRooms + "Room100");
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(onlinetest::kMatch + "OpponentName") == "Them"; },
                        "the room's pairing"));
}

// The joiner: the code upper-cased as typed, "FJ", then "FJR" opens the match panel seeking the
// opponent, and "PD" and "GST" go on as for a room.
TEST_F(FriendTableScenarioTest, TheJoinerTypesTheCodeAndReachesTheBoardThroughTheMatchPanel) {
  server.Script("FJ", {ScriptedServer::Message("FJR", {{"code", "K7MQ2X"}, {"coins", 500}})});
  ASSERT_NO_FATAL_FAILURE(TypeCode("k7 mq2xq"));
  EXPECT_EQ(Field(), "K7MQ2X") << "upper-cased, the space dropped, cut at six";
  world.Tap(kEnter + "/Bg/JoinButton");
  EXPECT_EQ(Raw("FJ"), R"({"en":"FJ","data":{"code":"K7MQ2X"}})");
  ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/MatchDetailsPanel"); }, "the match panel"));
  EXPECT_FALSE(world.Shown(kEnter));
  EXPECT_EQ(world.TextOf(onlinetest::kMatch + "OpponentName"), "???");
  Push("PD", PD());
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(onlinetest::kMatch + "OpponentName") == "Them"; }, "PD"));
  ASSERT_NO_FATAL_FAILURE(ExpectLeadInToTheBoard());
}

// A code that cannot be one is said at once and never sent.
TEST_F(FriendTableScenarioTest, ACodeThatCannotBeOneIsSaidOnThePanelAndNotSent) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"K7MQ", "Type all 6 characters of the code."},
      {"K7MQ0X", "Codes have no 0, 1, O, I, L or Z. Check the code."},
  };
  ASSERT_NO_FATAL_FAILURE(OpenRooms());
  for (const auto& [typed, sentence] : cases) {
    world.Tap(kEnterButton);
    world.Tap(kEnter + "/Bg/CodeField");
    world.Runner().Type(typed);
    world.Step();
    EXPECT_EQ(Field(), typed);
    world.Tap(kEnter + "/Bg/JoinButton");
    EXPECT_EQ(world.TextOf(kEnter + "/Bg/Message"), sentence) << typed;
    world.Tap(kEnter + "/Bg/CloseButton");
  }
  world.Advance(0.5);
  EXPECT_TRUE(Sent("FJ").empty());
}

// Every reason of "FX" has its sentence on the Enter-code panel.
TEST_F(FriendTableScenarioTest, EachRefusalShowsItsSentenceOnTheEnterCodePanel) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"unknown", "No table has this code. Check it and try again."},
      {"expired", "This code has expired. Ask your friend for a new one."},
      {"taken", "This table is already taken."},
      {"own", "This is your own table. Send the code to a friend."},
      {"limit", "Too many wrong codes. Try again in a few minutes."},
      {"maintenance", "The server is under maintenance. Try again later."},
      {"failed", "The match could not start. Please try again."},
      {"bet", "This bet is not offered. Pick one of the rooms' bets."},
      {"busy", "You are already waiting for a match."},
      {"cancelled", "Your friend closed this table."},
  };
  ASSERT_NO_FATAL_FAILURE(TypeCode("K7MQ2X"));
  for (const auto& [why, sentence] : cases) {
    Push("FX", {{"code", "K7MQ2X"}, {"why", why}});
    EXPECT_TRUE(StepUntil([&] { return world.TextOf(kEnter + "/Bg/Message") == sentence; }, why.c_str())) << why;
    Push("FX", {{"code", "K7MQ2X"}, {"why", "never-heard-of"}});  // dropped: the sentence stays
    world.Advance(0.2);
    EXPECT_EQ(world.TextOf(kEnter + "/Bg/Message"), sentence) << why;
    world.Tap(kEnter + "/Bg/CloseButton");
    world.Tap(kEnterButton);
    EXPECT_EQ(world.TextOf(kEnter + "/Bg/Message"), "") << "a panel opened again starts clean";
  }
  EXPECT_TRUE(DebugLineNames("never-heard-of"));
}

// The creator's panels: a refusal of "FT" on the picker, the end of an open table on the code
// panel, which then offers nothing more to share.
TEST_F(FriendTableScenarioTest, TheCreatorsRefusalsShowOnThePickerAndTheCodePanel) {
  server.Script("FT", {ScriptedServer::Message("FX", {{"code", ""}, {"why", "busy"}})});
  ASSERT_NO_FATAL_FAILURE(OpenRooms());
  world.Tap(kFriendButton);
  world.Tap(kPicker + "/Bg/Bet100");
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kPicker + "/Bg/Message") == "You are already waiting for a match."; },
                        "the picker's refusal"));
  EXPECT_FALSE(world.Shown(kCodePanel));

  server.Script("FT", {ScriptedServer::Message("FTR", Ftr())});
  world.Tap(kPicker + "/Bg/Bet500");
  ASSERT_TRUE(StepUntil([this] { return world.Shown(kCodePanel); }, "the code panel"));
  // The end of an earlier table (a new "FT" closes the one before) is not this one's.
  Push("FX", {{"code", "ABCDEF"}, {"why", "cancelled"}});
  ASSERT_TRUE(StepUntil([this] { return DebugLineNames("\"FX\" cancelled dropped"); }, "the earlier table's end"));
  EXPECT_TRUE(world.Shown(kCodePanel + "/Bg/ShareButton"));
  Push("FX", {{"code", "K7MQ2X"}, {"why", "expired"}});
  ASSERT_TRUE(StepUntil([this] { return !world.TextOf(kCodePanel + "/Bg/Message").empty(); }, "the expiry"));
  EXPECT_EQ(world.TextOf(kCodePanel + "/Bg/Message"), "Your code has expired. Open a new table to play.");
  EXPECT_FALSE(world.Shown(kCodePanel + "/Bg/ShareButton"));
  EXPECT_FALSE(world.Shown(kCodePanel + "/Bg/Waiting"));
  world.Tap(kCodePanel + "/Bg/CancelButton");
  world.Advance(0.5);
  EXPECT_TRUE(Sent("FC").empty()) << "nothing is left to cancel";
  EXPECT_TRUE(world.Shown("MainCanvas/SelectRoomPanel"));
}

// A malformed "FTR" is dropped with a debug line naming it: no code panel from it.
TEST_F(FriendTableScenarioTest, AMalformedFTRIsDroppedWithADebugLine) {
  const std::vector<std::pair<Json, std::string>> cases{
      {Json{{"code", "K7MQ2X"}, {"coins", 500}, {"seconds", 600}, {"rank", 1}}, "unknown key \"rank\""},
      {Json{{"code", "K7MQ2X"}, {"coins", 500}}, "lacks \"seconds\""},
      {Json{{"code", "K7MQ0X"}, {"coins", 500}, {"seconds", 600}}, "is not a table code"},
      {Json{{"code", "K7MQ2X"}, {"coins", "lots"}, {"seconds", 600}}, "not a 32-bit decimal integer"},
      {Json{{"code", "K7MQ2X"}, {"coins", 0}, {"seconds", 600}}, "is not above 0"},
  };
  ASSERT_NO_FATAL_FAILURE(OpenRooms());
  world.Tap(kFriendButton);
  for (const auto& [data, reason] : cases) {
    Push("FTR", data);
    EXPECT_TRUE(StepUntil([&] { return DebugLineNames(reason); }, reason.c_str())) << data.dump();
    EXPECT_FALSE(world.Shown(kCodePanel)) << data.dump();
  }
  EXPECT_TRUE(world.Shown(kPicker));
}

// "OUC" for a friend's table: the not-enough-wings panel alone, the friend panels closed.
TEST_F(FriendTableScenarioTest, NotEnoughWingsForAFriendsTableClosesTheFriendPanels) {
  server.Script("FJ", {ScriptedServer::Message("OUC")});
  ASSERT_NO_FATAL_FAILURE(TypeCode("K7MQ2X"));
  world.Tap(kEnter + "/Bg/JoinButton");
  ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/NotEnoughWingsPanel"); }, "the refusal"));
  EXPECT_FALSE(world.Shown(kEnter));
  EXPECT_FALSE(world.Shown("MainCanvas/SelectRoomPanel"));
}

// A pairing undone after "FJR" (the creator's escrow failed): back on the Enter-code panel, which
// says so.
TEST_F(FriendTableScenarioTest, APairingUndoneAfterTheCodeWasTakenReturnsToTheEnterCodePanel) {
  server.Script("FJ", {ScriptedServer::Message("FJR", {{"code", "K7MQ2X"}, {"coins", 500}}),
                       ScriptedServer::Message("FX", {{"code", "K7MQ2X"}, {"why", "failed"}})});
  ASSERT_NO_FATAL_FAILURE(TypeCode("K7MQ2X"));
  world.Tap(kEnter + "/Bg/JoinButton");
  ASSERT_TRUE(StepUntil([this] { return world.Shown(kEnter) && !world.Shown("MainCanvas/MatchDetailsPanel") &&
                                        !world.TextOf(kEnter + "/Bg/Message").empty(); },
                        "the way back"));
  EXPECT_EQ(world.TextOf(kEnter + "/Bg/Message"), "The match could not start. Please try again.");
  EXPECT_TRUE(world.Shown("MainCanvas/SelectRoomPanel"));
}

// A code a page's link brought: the room panel opens the Enter-code panel with it filled in.
TEST_F(FriendTableScenarioTest, ALinksCodeFillsTheEnterCodePanelWhenTheRoomPanelOpens) {
  game::FriendTable::linkCode = "K7MQ2X";
  ASSERT_NO_FATAL_FAILURE(OpenRooms());
  EXPECT_TRUE(world.Shown(kEnter));
  EXPECT_EQ(Field(), "K7MQ2X");
  EXPECT_TRUE(game::FriendTable::linkCode.empty()) << "the link's code is offered once";
  world.Tap(kEnter + "/Bg/CloseButton");
  world.Tap(kEnterButton);
  EXPECT_EQ(Field(), "") << "a panel opened again starts empty";
}

}  // namespace
}  // namespace scenariotest
