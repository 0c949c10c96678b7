// The online game through real taps against a scripted server: from the home screen through the
// lobby, the lead-in, a match of turns and moves, to the result and back home; and the lobby's
// other ways (not enough wings, leaving, a changed bet, a profile asked for). Requests are checked
// as the raw text the server received.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineScenario.hpp"
#include "game/online/TurnStartTimer.hpp"

namespace {

using namespace scenariotest;
using game::PlayingController;
using onlinetest::kGreen;
using onlinetest::kMatch;
using onlinetest::kRed;
using onlinetest::kWin;
using sos::test::ScriptedServer;

// One way a match can end. `type` and `iWin` shape the "RST" the test pushes, while `headline` and
// `left` are the texts the result panel must then show.
struct EndingCase {
  const char* name;
  const char* type;
  // Decides whose record goes under "win" in the pushed result. A draw still has to fill both
  // places, so its row says false and the opponent lands under "win".
  bool iWin;
  const char* headline;
  // Null means the line must be hidden; otherwise it must be shown with exactly this text.
  const char* left;
};
// GoogleTest finds this by argument-dependent lookup, so a failing row is reported by its name and
// not as a dump of the struct's bytes.
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

// The base is already a `::testing::Test`, so `WithParamInterface` is added for the parameter
// alone; `TestWithParam` would bring in a second `Test` base.
class OnlineMatchScenarioTest : public OnlineScenarioTest, public ::testing::WithParamInterface<EndingCase> {};

// Plays one whole match for each ending. The opponent and the clock of the turns exist only as
// pushed messages, so after a push the test steps frames until its effect is visible before it
// checks or taps further.
TEST_P(OnlineMatchScenarioTest, HomeToLobbyToMatchToResultAndBackHome) {
  const EndingCase& ending = GetParam();

  // ---- Lobby ----
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room500"));
  // `Raw` waits for the request and also requires that exactly one of its kind has been sent. The
  // bet travels as a string here and as a number in "WR", and comparing the raw text keeps that
  // difference.
  EXPECT_EQ(Raw("BTC"), R"({"en":"BTC","data":{"coins":"500"}})");
  EXPECT_EQ(Raw("WR"), R"({"en":"WR","data":{"coins":500,"boardSize":"[7,7]"}})");
  // The fixture answers "WR" with "WRR" and then "PD", whose `userInfo` is the opponent. The name
  // appearing is therefore the sign that the pairing has been handled.
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kMatch + "OpponentName") == "Them"; }, "the paired match panel"));
  EXPECT_FALSE(world.Shown("MainCanvas/SelectRoomPanel"));
  EXPECT_TRUE(world.Shown(kMatch + "verses"));
  EXPECT_FALSE(world.Shown(kMatch + "OpponentImage/Image/SearchUser"));
  EXPECT_EQ(world.TextOf(kMatch + "UserName"), "Me") << "the local user is the server's compInfo";
  // Built from the `userInfo` of "PD": picture "9" and id "them-2".
  EXPECT_EQ(world.PictureOf(kMatch + "OpponentImage/Image"), "User_avatar/9|them-2");

  // ---- Lead-in: 5.5 s from "GST" to the playing screen ----
  Push("GST", {{"timer", 5}});
  ASSERT_TRUE(StepUntil([] { return game::PlayerDetails::gsttimer == 5; }, "GST"));
  // The later checks aim at fixed offsets from this moment. Each `Advance` gets the target minus
  // the current time, so a step that runs slightly over does not push the following checks later.
  const double gst = Now();
  world.Advance(gst + 0.6 - Now());
  EXPECT_TRUE(world.Shown(kMatch + "EmptyBox"));
  EXPECT_FALSE(world.Shown(kMatch + "verses"));
  // The checks at 1.5 s and 1.7 s bracket the swap from the empty box to the wings box: not yet at
  // the first, done at the second.
  world.Advance(gst + 1.5 - Now());
  EXPECT_FALSE(world.Shown(kMatch + "WingsBox"));
  world.Advance(gst + 1.7 - Now());
  EXPECT_TRUE(world.Shown(kMatch + "WingsBox")) << "the coins have arrived";
  EXPECT_FALSE(world.Shown(kMatch + "EmptyBox"));
  // Again a bracket, now around the 5.5 s end of the lead-in: the waiting panel is still up at 5.4
  // s and the playing screen has replaced it at 5.6 s.
  world.Advance(gst + 5.4 - Now());
  EXPECT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel/WaitingPanel"));
  EXPECT_FALSE(world.Shown("SelectionBox"));
  world.Advance(gst + 5.6 - Now());
  EXPECT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_TRUE(world.Shown("SelectionBox"));
  EXPECT_TRUE(BottomBannerShown());
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneName"), "Them");
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoName"), "Me");

  // ---- Turns: the opponent (red) first ----
  Push("TST", {{"tos", "them-2"}, {"timer", 10}});
  // The server's report places the letter, with `tos` naming who moved. "them-2" makes the cell
  // PlayerOne's, the red seat.
  Push("MOUR", Mour(2, 2, "S", Json::array(), 0, "them-2"));
  ASSERT_TRUE(StepUntil([this] { return world.CellAt(2, 2)->Owner().Tag() == "PlayerOne"; }, "the opponent's S"));
  EXPECT_GT(world.Ring(kRed, "RedAnim"), 0.9f) << "the opponent's ring runs";

  Push("TST", {{"tos", "me-1"}, {"timer", 10}});
  ASSERT_TRUE(StepUntil([] { return PlayingController::isMyTurn; }, "the local user's turn"));
  EXPECT_EQ(world.ButtonSprite("S"), "Sprites/GreenS");
  EXPECT_FLOAT_EQ(world.ButtonAlpha("S"), 1.f) << "the last letter reported is preselected";
  // No letter button is tapped first, so the "S" in the request comes from the preselection
  // checked above.
  world.Tap(world.CellPath(3, 4));
  EXPECT_EQ(Raw("MOU"), R"({"en":"MOU","data":{"cellIndex":"[3,4]","cellType":"S"}})");
  Push("MOUR", Mour(3, 4, "S", Json::array(), 0, "me-1"));

  Push("TST", {{"tos", "them-2"}, {"timer", 10}});
  Push("MOUR", Mour(3, 2, "S", Json::array(), 0, "them-2"));
  Push("TST", {{"tos", "me-1"}, {"timer", 10}});
  // Both conditions are needed. `isMyTurn` was already seen true in the first turn, so alone it
  // would not prove that the later pushes were handled, and the cell alone would not prove that
  // the turn has come back.
  ASSERT_TRUE(
      StepUntil([this] { return PlayingController::isMyTurn && world.CellAt(3, 2)->Owner().Tag() == "PlayerOne"; },
                "the second turn of the local user"));
  world.Tap("SelectionBox/OButton");
  world.Tap(world.CellPath(3, 3));  // S-O-S upwards through [3,3]
  // `Raw` insists on a single request of its kind, so from the second move on the test counts the
  // "MOU" requests and reads the last one.
  ASSERT_TRUE(StepUntil([this] { return Sent("MOU").size() == 2; }, "the second move"));
  EXPECT_EQ(Sent("MOU").back().text, R"({"en":"MOU","data":{"cellIndex":"[3,3]","cellType":"O"}})");
  // The line has its O at [3,3] and direction (0,1), so it covers [3,2], [3,3] and [3,4]: the
  // opponent's S, the new O and the user's first S. Letters of both players may form a line; the
  // point goes to the one who moved.
  Push("MOUR", Mour(3, 3, "O", Json::array({Line(0, 1, 3, 3)}), 1, "me-1"));
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kGreen + "PlayerTwoScore") == "1"; }, "the local user's point"));

  Push("TST", {{"tos", "them-2"}, {"timer", 10}});
  // Direction (1,1) through the same O covers [2,2], [3,3] and [4,4], so the opponent scores with
  // the user's O in the middle. Both lines now cross at [3,3], which is why the cell is inspected
  // next.
  Push("MOUR", Mour(4, 4, "S", Json::array({Line(1, 1, 3, 3)}), 1, "them-2"));
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kRed + "PlayerOneScore") == "1"; }, "the opponent's point"));
  int green = 0;
  int red = 0;
  // Sorts the lines on the shared cell by sprite and checks the angle of each: 0 for direction
  // (0,1), -45 for direction (1,1). A line drawn in the wrong colour or along the wrong diagonal
  // fails here.
  for (engine::GameObject* line : world.ShownOn(*world.CellAt(3, 3), false)) {
    const std::string sprite = line->GetComponent<engine::SpriteRenderer>()->GetSprite()->path;
    if (sprite == "Sprites/GreenLine") {
      ++green;
      EXPECT_FLOAT_EQ(line->transform.localRotation, 0.f);
    } else {
      EXPECT_EQ(sprite, "Sprites/RedLine");
      EXPECT_FLOAT_EQ(line->transform.localRotation, -45.f);
      ++red;
    }
  }
  EXPECT_GE(green, 1) << "the local user's line, in green";
  EXPECT_EQ(red, 1) << "the opponent's line, in red";
  // The opponent's point must leave the user's score as it was.
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoScore"), "1");

  Push("TST", {{"tos", "them-2"}, {"timer", 10}});
  // A time-out empties the ring but does not hand over the turn: with no "TST" for "me-1" after
  // it, `isMyTurn` has to stay false.
  Push("TSTO", {{"tos", "them-2"}});
  ASSERT_TRUE(StepUntil([this] { return world.Ring(kRed, "RedAnim") == 0.f; }, "the opponent's time-out"));
  EXPECT_FALSE(PlayingController::isMyTurn);

  // ---- Result ----
  Json win = {
      {"_id", ending.iWin ? "me-1" : "them-2"}, {"un", ending.iWin ? "Me" : "Them"}, {"pp", "4"}, {"soscnt", 1}};
  Json lose = {
      {"_id", ending.iWin ? "them-2" : "me-1"}, {"un", ending.iWin ? "Them" : "Me"}, {"pp", "9"}, {"soscnt", 1}};
  // Both sides have one SOS in every row, so the score cannot explain the headline. In the draw
  // row the opponent stands under "win", yet the type "tie" must give "Match Draw".
  Push("RST", {{"win", win}, {"lose", lose}, {"wincoins", 900}, {"type", ending.type}});
  ASSERT_TRUE(StepUntil([this] { return world.Shown("GameOverCanvas/MultiplayerGameOverPanel"); }, "the result"));
  EXPECT_EQ(world.TextOf(kWin + "ParaText"), ending.headline);
  EXPECT_EQ(world.Shown(kWin + "LeftTxt"), ending.left != nullptr);
  if (ending.left) {
    EXPECT_EQ(world.TextOf(kWin + "LeftTxt"), ending.left);
  }

  // ---- Close: "HOME", then home and a fresh sign-in ----
  const std::size_t before = server.Requests().size();
  world.Tap(kWin + "CloseButton");
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  ASSERT_TRUE(StepUntil([&] { return server.Requests().size() >= before + 2; }, "the requests after closing"));
  const auto after = server.Requests();
  EXPECT_EQ(after[before].text, R"({"en":"HOME","data":[null]})");
  ExpectOneString(after[before]);
  EXPECT_EQ(after[before + 1].en, "SP");
}

// The 900 in the winning headline is the `wincoins` pushed by the test. The last argument turns
// `name` into the test's suffix, so names must be unique and hold nothing but letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Endings, OnlineMatchScenarioTest,
                         ::testing::Values(EndingCase{"WinOnTheOpponentsTime", "time_out", true, "You win 900 wings",
                                                      "Opponent Time-Out!"},
                                           EndingCase{"LossAfterLeaving", "disconnect", false, "You Lost!", nullptr},
                                           EndingCase{"Draw", "tie", false, "Match Draw", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineScenarioTest, NotEnoughWingsReplacesTheRoomsAndSendsNoPairingRequest) {
  // Replaces the fixture's "BTCR" answer before the room is tapped, so the refusal is the sole
  // reply to the bet.
  server.Script("BTC", {ScriptedServer::Message("OUC")});
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room1000"));
  EXPECT_EQ(Raw("BTC"), R"({"en":"BTC","data":{"coins":"1000"}})");
  ASSERT_TRUE(
      StepUntil([this] { return world.Shown("MainCanvas/NotEnoughWingsPanel"); }, "the not-enough-wings panel"));
  EXPECT_FALSE(world.Shown("MainCanvas/SelectRoomPanel"));
  world.Tap("MainCanvas/NotEnoughWingsPanel/Bg/CloseButton");
  EXPECT_FALSE(world.Shown("MainCanvas/NotEnoughWingsPanel"));
  // `EnterRoom` picked Green, so "Red" here shows that closing the panel undid the colour choice.
  EXPECT_EQ(world.Shell().myClr, "Red");
  // In the usual flow "WR" follows the "BTCR" reply, which never came here.
  EXPECT_TRUE(Sent("WR").empty());
}

// The server can still refuse once the pairing has begun (the balance fell in the meantime): the
// refusal replaces the match panel instead of leaving it searching underneath.
TEST_F(OnlineScenarioTest, NotEnoughWingsDuringThePairingTakesDownTheMatchPanel) {
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room100"));
  // The refusal must be pushed after the match panel is up; earlier it would test the same path as
  // a refusal in the room panel.
  ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/MatchDetailsPanel"); }, "the match panel"));
  Push("OUC", Json::object());
  ASSERT_TRUE(
      StepUntil([this] { return world.Shown("MainCanvas/NotEnoughWingsPanel"); }, "the not-enough-wings panel"));
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/SelectRoomPanel"));
}

TEST_F(OnlineScenarioTest, ASecondRoomBeforeTheReplyIsTheBetThePairingAsksFor) {
  // With no reply scripted, the first bet stays unanswered and the room panel stays open for the
  // second tap.
  server.Script("BTC", std::vector<Json>{});
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room100"));
  world.Tap(kRooms + "Room500");
  ASSERT_TRUE(StepUntil([this] { return Sent("BTC").size() == 2; }, "two room requests"));
  // One reply for two requests: the pairing must take the latest bet, 500 and not 100, and `Raw`
  // also checks that "WR" went out once.
  Push("BTCR", Json::object());
  EXPECT_EQ(Raw("WR"), R"({"en":"WR","data":{"coins":500,"boardSize":"[7,7]"}})");
  EXPECT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel/MatchPanel"));
}

// Leaves in the middle of the lead-in. The home screen shows at once, and the new sign-in "SP"
// must reach the server before "BL".
TEST_F(OnlineScenarioTest, MatchBackGoesHomeSignsInAndThenSendsLeave) {
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room100"));
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kMatch + "OpponentName") == "Them"; }, "the paired match panel"));
  Push("GST", {{"timer", 5}});
  ASSERT_TRUE(StepUntil([] { return game::PlayerDetails::gsttimer == 5; }, "GST"));
  const std::size_t before = server.Requests().size();
  world.Tap("MainCanvas/MatchDetailsPanel/BackButton");
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  ASSERT_TRUE(StepUntil([&] { return server.Requests().size() >= before + 2; }, "the requests after leaving"));
  const auto after = server.Requests();
  EXPECT_EQ(after[before].en, "SP");
  EXPECT_EQ(after[before + 1].text, R"({"en":"BL","data":[""]})");
  ExpectOneString(after[before + 1]);
  // Longer than the 5.5 s lead-in begun by "GST", so a countdown left running would have opened
  // the playing screen by now.
  world.Advance(6.0);
  EXPECT_FALSE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg")) << "the lead-in ended with the lobby";
}

TEST_F(OnlineScenarioTest, TappingTheOpponentsSeatPictureAsksForTheirProfile) {
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room100"));
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kMatch + "OpponentName") == "Them"; }, "the paired match panel"));
  Push("GST", {{"timer", 5}});
  ASSERT_TRUE(StepUntil([] { return game::PlayerDetails::gsttimer == 5; }, "GST"));
  // Just past the 5.5 s lead-in: the seat pictures belong to the playing screen, which is not open
  // before then.
  world.Advance(5.6);
  world.Tap(kRed + "PlayerOneImage");
  EXPECT_EQ(Raw("DUP"), R"({"en":"DUP","data":{"UserId":"them-2"}})");
}

// The actual check sits in `EnterRoom`, which expects "900" in the room panel; a panel reading the
// pushed 50 would fail there.
TEST_F(OnlineScenarioTest, TheRoomPanelOpensWithTheSignInBalanceEvenAfterACoinUpdate) {
  Push("UC", {{"coins", "50"}});
  ASSERT_TRUE(StepUntil([] { return game::PlayerData::myCoins == "50"; }, "the coin update"));
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room100"));  // the room panel shows 900, the last sign-in balance
}

// Entering online play when it cannot go on: the connecting panel and the panel that explains.
class OnlineEntryFailureTest;
// One obstacle to online entry: `arrange` sets it up before the online button is tapped, `check`
// runs right after the tap. The fixture is declared ahead because these callbacks take it by
// reference while it is itself parameterised by this struct.
struct EntryCase {
  const char* name;
  std::function<void(OnlineEntryFailureTest&)> arrange;
  std::function<void(OnlineEntryFailureTest&)> check;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations and `Until` make protected members of the base public, because the
// lambdas in the table below are not members of the fixture and could not reach them otherwise.
class OnlineEntryFailureTest : public OnlineScenarioTest, public ::testing::WithParamInterface<EntryCase> {
 public:
  using OnlineScenarioTest::server;
  using OnlineScenarioTest::world;
  bool Until(const std::function<bool()>& done, const char* what) { return StepUntil(done, what); }
};

TEST_P(OnlineEntryFailureTest, NoOnlineSignInIsSentAndTheUserIsToldOrLeftWaiting) {
  GetParam().arrange(*this);
  // Taken after `arrange`, so requests from the sign-in or the setup are not counted against the
  // entry.
  const std::size_t before = server.Requests().size();
  world.Tap(kHome + "OnlineButton");
  GetParam().check(*this);
  // Shared by all the ways: whatever `check` saw, no request since the tap may be an "OM", and the
  // colour panel must not have opened.
  for (std::size_t i = before; i < server.Requests().size(); ++i) EXPECT_NE(server.Requests()[i].en, "OM");
  EXPECT_FALSE(world.Shown("MainCanvas/ColorSelectionPanel"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OnlineEntryFailureTest,
    ::testing::Values(
        EntryCase{"UnknownLoginType", [](OnlineEntryFailureTest&) { game::PlayerData::ultType = "Other"; },
                  [](OnlineEntryFailureTest& t) {
                    EXPECT_TRUE(t.world.Shown("MainCanvas/ConnectingPanel"));
                    t.world.Advance(1.0);
                    EXPECT_TRUE(t.world.Shown("MainCanvas/ConnectingPanel")) << "it stays up";
                  }},
        // The update prompt comes instead, never under the connecting panel, and its buttons work.
        EntryCase{"UpdateForced", [](OnlineEntryFailureTest& t) { t.world.Shell().isFUTrue = true; },
                  [](OnlineEntryFailureTest& t) {
                    t.world.Advance(1.0);
                    EXPECT_TRUE(t.world.Shown("MainCanvas/VersionPanel"));
                    EXPECT_FALSE(t.world.Shown("MainCanvas/ConnectingPanel"));
                    t.world.Tap("MainCanvas/VersionPanel/BgImage/UpdateNow");
                    EXPECT_EQ(t.world.Device().openedUrls.size(), 1u) << "the store page";
                    t.world.Tap("MainCanvas/VersionPanel/BgImage/UpdateLatter");
                    EXPECT_FALSE(t.world.Shown("MainCanvas/VersionPanel"));
                    // Dismissing the prompt does not lift the forced update: `isFUTrue` is still
                    // set, so the next attempt is stopped in the same way.
                    t.world.Tap(kHome + "OnlineButton");
                    EXPECT_TRUE(t.world.Shown("MainCanvas/VersionPanel")) << "again at the next online step";
                  }},
        // Gone before the tap: the dropped connection was told and its panel closed, then the
        // entry's own check finds no server.
        EntryCase{"ServerUnreachable",
                  [](OnlineEntryFailureTest& t) {
                    // Two different panels are involved. The lost connection brings up
                    // `InternetConPanel`, which is closed here first, so that the
                    // `SPInternetConPanel` awaited later can be put down to the tap on the online
                    // button.
                    t.server.Refuse();
                    ASSERT_TRUE(t.Until([&] { return t.world.Shown("InternetConnectionCanvas/InternetConPanel"); },
                                        "the connection-lost panel"));
                    t.world.Tap("InternetConnectionCanvas/InternetConPanel/Bg/CloseButton");
                  },
                  [](OnlineEntryFailureTest& t) {
                    EXPECT_TRUE(t.world.Shown("MainCanvas/ConnectingPanel"));
                    ASSERT_TRUE(t.Until([&] { return t.world.Shown("InternetConnectionCanvas/SPInternetConPanel"); },
                                        "the no-internet panel"));
                    t.world.Tap("InternetConnectionCanvas/SPInternetConPanel/Bg/CloseButton");
                    EXPECT_FALSE(t.world.Shown("MainCanvas/ConnectingPanel"))
                        << "closing it also hides the connecting panel";
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The Size panel sizes matches on the device only: after a 5 x 5 pick the lobby still asks the
// server for 7 x 7 and the online board is the one the server sends.
TEST_F(OnlineScenarioTest, AFiveByFivePickLeavesTheOnlineRoomAndBoardSevenBySeven) {
  world.Tap(kHome + "BoardSizeButton");
  world.Tap("MainCanvas/BoardSizePanel/Bg/Size5");
  // Makes sure the pick took effect; without it the 7 x 7 checks below would pass even if the Size
  // panel did nothing.
  ASSERT_EQ(world.Shell().bSize, 5);
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room500"));
  EXPECT_EQ(Raw("WR"), R"({"en":"WR","data":{"coins":500,"boardSize":"[7,7]"}})");
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kMatch + "OpponentName") == "Them"; }, "the paired match panel"));
  Push("GST", {{"timer", 5}});
  ASSERT_TRUE(StepUntil([] { return game::PlayerDetails::gsttimer == 5; }, "GST"));
  world.Advance(5.6);
  ASSERT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  // Indices run from 0 to 6, so [6,6] is the far corner and [7,0] lies just outside. A 5 x 5 board
  // would end at [4,4] and hold 25 cells instead of 49.
  EXPECT_NE(world.CellAt(6, 6), nullptr);
  EXPECT_EQ(world.CellAt(7, 0), nullptr);
  EXPECT_EQ(PlayingController::instance->allCells.Size(), 49u);
}

}  // namespace
