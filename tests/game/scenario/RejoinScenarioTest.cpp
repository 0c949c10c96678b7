// Coming back to a running online match through each sign-in that leads there, against a
// scripted server that holds the user's seat (it answers "SP" and "OM" with the record and then
// "MS"): the game started again on the same device, the "Online" button, and "ReConnect" after a
// lost connection. Whatever the sign-in opens (home, the daily bonus, the colour panel, the
// connection-lost panel) ends neither over nor under the match, and the match goes on to its
// result and home.
#include <gtest/gtest.h>

#include <string>

#include "OnlineScenario.hpp"
#include "support/game/MatchStateFixture.hpp"

namespace {

using namespace scenariotest;
using game::PlayingController;
using onlinetest::kGreen;
using onlinetest::kRed;
using onlinetest::kWin;
using sos::test::ScriptedServer;

const std::string kOnlineScreen = "MainCanvas/MultiplayerPlayingScreenBg";
const std::string kLostPanel = "InternetConnectionCanvas/InternetConPanel";

// What no sign-in may leave over or under the match come back to.
const char* const kOtherScreens[] = {"MainCanvas/HomePanel",           "MainCanvas/ColorSelectionPanel",
                                     "MainCanvas/ConnectingPanel",     "MainCanvas/MatchDetailsPanel",
                                     "MainCanvas/RateUsPanel",         "MainCanvas/iOSSharePanel",
                                     "DailyBonusCanvas",               "InternetConnectionCanvas/InternetConPanel",
                                     "LoginCanvas/LoginPanel",         "GameOverCanvas/MultiplayerGameOverPanel"};

Json BonusDueRecord() {
  Json record = Record();
  record["dab"] = true;
  record["COLLECT_COINS"] = "150";
  record["BONUS_DAY"] = "2";
  return record;
}

class RejoinScenarioTest : public OnlineScenarioTest {
 protected:
  void SetUp() override {
    // Each "VC" is answered with the step it asked for, as the server does ("ReConnect" asks two).
    server.Script("VC", [](const ScriptedServer::Request& request) {
      const std::string ne = request.data.is_object() ? request.data.value("ne", "SP") : "SP";
      return std::vector<Json>{ScriptedServer::Message("VCR", {{"UPV", false}, {"FU", false}}),
                               ScriptedServer::Message("CONFIG", Config(ne.c_str()))};
    });
    OnlineScenarioTest::SetUp();
  }

  // From now on the server holds a seat for the user: every sign-in gets the match after its record.
  void KeepSeat(const Json& signInRecord = Record()) {
    server.Script("SP", {ScriptedServer::Message("SPR", signInRecord),
                         ScriptedServer::Message("MS", onlinetest::MatchStateJson(false))});
    server.Script("OM", {ScriptedServer::Message("OMR", Record()),
                         ScriptedServer::Message("MS", onlinetest::MatchStateJson(false))});
  }

  // The fixture's match on the screen, nothing else over or under it; checked again after the
  // routines the sign-in started (the daily bonus claim, the rate-or-share offer) have run.
  void ExpectTheMatchAlone(const char* when) {
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(std::string(when) + (pass == 0 ? ", at once" : ", 5 s on"));
      EXPECT_TRUE(world.Shown(kOnlineScreen));
      EXPECT_TRUE(world.Shown("SelectionBox"));
      for (const char* other : kOtherScreens) EXPECT_FALSE(world.Shown(other)) << other;
      EXPECT_EQ(world.CellAt(0, 0)->Owner().Tag(), "PlayerOne") << "the opponent's first S";
      if (pass == 0) world.Advance(5);
    }
  }

  // The match goes on from the state: the user's move, the server's answer, the result, home.
  void PlayOnToTheResult() {
    Push("TST", {{"tos", "me-1"}, {"timer", 10}});
    ASSERT_TRUE(StepUntil([] { return PlayingController::isMyTurn; }, "the user's turn"));
    world.Tap(world.CellPath(3, 0));  // the preselected S: the last letter of the state
    ASSERT_TRUE(StepUntil([this] { return !Sent("MOU").empty(); }, "the move"));
    EXPECT_EQ(Sent("MOU").back().text, R"({"en":"MOU","data":{"cellIndex":"[3,0]","cellType":"S"}})");
    Push("MOUR", Mour(3, 0, "S", Json::array(), 0, "me-1"));
    Push("TST", {{"tos", "them-2"}, {"timer", 10}});
    ASSERT_TRUE(StepUntil([this] { return world.Ring(kRed, "RedAnim") > 0.9f; }, "the opponent's turn"));
    EXPECT_EQ(world.CellAt(3, 0)->Owner().Tag(), "PlayerTwo");
    Push("TSTO", {{"tos", "them-2"}});
    ASSERT_TRUE(StepUntil([this] { return world.Ring(kRed, "RedAnim") == 0.f; }, "the opponent's time-out"));
    Json win = {{"_id", "them-2"}, {"un", "Them"}, {"pp", "9"}, {"soscnt", 1}};
    Json lose = {{"_id", "me-1"}, {"un", "Me"}, {"pp", "4"}, {"soscnt", 0}};
    Push("RST", {{"win", win}, {"lose", lose}, {"wincoins", 180}, {"type", "win"}});
    ASSERT_TRUE(StepUntil([this] { return world.Shown("GameOverCanvas/MultiplayerGameOverPanel"); }, "the result"));
    EXPECT_EQ(world.TextOf(kWin + "ParaText"), "You Lost!");
    server.Script("SP", {ScriptedServer::Message("SPR", Record())});
    world.Tap(kWin + "CloseButton");
    EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
    EXPECT_FALSE(world.Shown(kOnlineScreen));
  }
};

TEST_F(RejoinScenarioTest, TheGameStartedAgainComesBackToTheMatchOverTheDailyBonus) {
  KeepSeat(BonusDueRecord());
  // A returning guest: the launch screen, then home and the sign-in by themselves.
  world.LaunchToFirstScreen();
  ASSERT_TRUE(StepUntil([this] { return world.Shown(kOnlineScreen); }, "the match come back to"));
  EXPECT_FALSE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoName"), "Me");
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneName"), "Them");
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneScore"), "1");
  EXPECT_NEAR(world.Ring(kGreen, "GreenAnim"), 0.4f, 0.05f);
  ASSERT_NO_FATAL_FAILURE(ExpectTheMatchAlone("after the sign-in of a new start"));
  EXPECT_EQ(Sent("CC").size(), 1u) << "the bonus due is still claimed";
  ASSERT_NO_FATAL_FAILURE(PlayOnToTheResult());
}

TEST_F(RejoinScenarioTest, TheOnlineButtonComesBackToTheMatchInsteadOfTheColourPanel) {
  KeepSeat();
  world.Tap(kHome + "OnlineButton");
  ASSERT_TRUE(StepUntil([this] { return world.Shown(kOnlineScreen); }, "the match come back to"));
  ASSERT_NO_FATAL_FAILURE(ExpectTheMatchAlone("after \"OMR\""));
  ASSERT_NO_FATAL_FAILURE(PlayOnToTheResult());
}

TEST_F(RejoinScenarioTest, ReConnectAfterALostConnectionComesBackToTheMatch) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard("Room100"));
  Push("TST", {{"tos", "them-2"}, {"timer", 10}});
  KeepSeat();
  server.DisconnectAll();
  ASSERT_TRUE(StepUntil([this] { return world.Shown(kLostPanel); }, "the connection-lost panel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown(kOnlineScreen));
  ASSERT_TRUE(world.AdvanceUntil([this] { return world.Shown(kLostPanel + "/Bg/ReConnect"); }, 5.5));
  world.Tap(kLostPanel + "/Bg/ReConnect");
  // Both of its sign-ins ("SP", then "OM" for online play) are answered, each with the match.
  ASSERT_TRUE(StepUntil([this] { return !Sent("SP").empty() && !Sent("OM").empty(); }, "both sign-ins"));
  ASSERT_TRUE(StepUntil([this] { return world.Shown(kOnlineScreen); }, "the match come back to"));
  for (int frame = 0; frame < 30; ++frame) world.Step();
  ASSERT_NO_FATAL_FAILURE(ExpectTheMatchAlone("after \"ReConnect\""));
  ASSERT_NO_FATAL_FAILURE(PlayOnToTheResult());
}

}  // namespace
