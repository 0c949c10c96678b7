// The lead-in against the server's clock. A game whose frames run slower than real time ends its
// lead-in after the server's: the match's first messages then come while the lead-in still runs,
// and the board opens at once for them, so nothing of the match is lost. A game on time plays the
// whole lead-in and gets the match's messages after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnlineScenario.hpp"
#include "game/board/RectGrid.hpp"

namespace {

using namespace scenariotest;
using game::PlayingController;
using onlinetest::kMatch;
using onlinetest::kRed;
using onlinetest::kWin;

constexpr double kLeadInSeconds = 5.5;

struct EarlyCase {
  const char* name;
  double secondsAfterGst;  // when the server's messages come, on this game's clock
  std::vector<std::pair<const char*, Json>> messages;
  bool result;  // the messages end the match: the result panel, else the opponent's S at [2,2]
};
void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

class LeadInScenarioTest : public OnlineScenarioTest {
 protected:
  // Paired, and "GST" in: the game time the lead-in began.
  double StartLeadIn() {
    EXPECT_NO_FATAL_FAILURE(EnterRoom("Room100"));
    EXPECT_TRUE(StepUntil([this] { return world.TextOf(kMatch + "OpponentName") == "Them"; }, "the paired match panel"));
    Push("GST", {{"timer", 5}});
    EXPECT_TRUE(StepUntil([] { return game::PlayerDetails::gsttimer == 5; }, "GST"));
    return Now();
  }
  bool OpponentsLetterShown() {
    game::Cell* cell = world.CellAt(2, 2);
    return cell && cell->Owner().Tag() == "PlayerOne" && world.ShownOn(*cell, true).size() == 1;
  }
  void ExpectBoardOpen() {
    EXPECT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
    EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
    EXPECT_FALSE(world.Shown("MainCanvas/HomePanel"));
    EXPECT_TRUE(world.Shown("SelectionBox"));
    EXPECT_TRUE(BottomBannerShown());
    ASSERT_NE(game::RectGrid::inst, nullptr);
    EXPECT_EQ(game::RectGrid::inst->cells().Size(), 49u);
    EXPECT_EQ(world.TextOf(kRed + "PlayerOneName"), "Them");
  }
};

class EarlyMessageTest : public LeadInScenarioTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyMessageTest, TheBoardOpensAtOnceAndTheMessageApplies) {
  const EarlyCase& c = GetParam();
  const double gst = StartLeadIn();
  ASSERT_FALSE(HasFailure());
  world.Advance(gst + c.secondsAfterGst - Now());
  for (const auto& [en, data] : c.messages) Push(en, data);
  if (c.result) {
    ASSERT_TRUE(StepUntil([this] { return world.Shown("GameOverCanvas/MultiplayerGameOverPanel"); }, "the result"));
    EXPECT_EQ(world.TextOf(kWin + "ParaText"), "You win 900 wings");
  } else {
    ASSERT_TRUE(StepUntil([this] { return OpponentsLetterShown(); }, "the opponent's S"));
  }
  ASSERT_LT(Now() - gst, kLeadInSeconds) << "the messages came after the lead-in here; the case shows nothing";
  ExpectBoardOpen();
  EXPECT_FALSE(PlayingController::isMyTurn);
  if (std::string(c.messages.front().first) == "TST") {
    EXPECT_GT(world.Ring(kRed, "RedAnim"), 0.9f) << "the turn reached seats already laid: the opponent's ring runs";
  }

  // The lead-in's own end never comes: the board stays as the messages left it.
  world.Advance(gst + kLeadInSeconds + 1.0 - Now());
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  EXPECT_TRUE(world.Find(kMatch + "WingLayer")->Children().empty()) << "no coin of the lead-in stays behind";
  if (c.result) {
    EXPECT_TRUE(world.Shown("GameOverCanvas/MultiplayerGameOverPanel"));
    return;
  }
  EXPECT_TRUE(OpponentsLetterShown()) << "the board was built again over the first move";
  EXPECT_EQ(world.Driver().filledCells.Size(), 1u);

  // The match goes on: the local user's turn, a tap, its move sent.
  Push("TST", {{"tos", "me-1"}, {"timer", 10}});
  ASSERT_TRUE(StepUntil([] { return PlayingController::isMyTurn; }, "the local user's turn"));
  world.Tap(world.CellPath(3, 4));
  EXPECT_EQ(Raw("MOU"), R"({"en":"MOU","data":{"cellIndex":"[3,4]","cellType":"S"}})");
}

const Json kTheirTurn = {{"tos", "them-2"}, {"timer", 10}};
const Json kTheirS = Mour(2, 2, "S", Json::array(), 0, "them-2");
const Json kTheyLeft = {{"win", {{"_id", "me-1"}, {"un", "Me"}, {"pp", "4"}, {"soscnt", 0}}},
                        {"lose", {{"_id", "them-2"}, {"un", "Them"}, {"pp", "9"}, {"soscnt", 0}}},
                        {"wincoins", 900},
                        {"type", "disconnect"}};

INSTANTIATE_TEST_SUITE_P(
    Moments, EarlyMessageTest,
    ::testing::Values(EarlyCase{"TurnAndMoveBeforeTheCoinFlight", 0.1, {{"TST", kTheirTurn}, {"MOUR", kTheirS}}, false},
                      EarlyCase{"TurnAndMoveDuringTheCoinFlight", 1.5, {{"TST", kTheirTurn}, {"MOUR", kTheirS}}, false},
                      EarlyCase{"TurnAndMoveUnderTheWaitingPanel", 4.0, {{"TST", kTheirTurn}, {"MOUR", kTheirS}}, false},
                      // A first move the server held through its lead-in comes with no "TST" before it.
                      EarlyCase{"AHeldFirstMoveAlone", 1.5, {{"GSTO", Json::object()}, {"MOUR", kTheirS}}, false},
                      EarlyCase{"TheResult", 1.5, {{"RST", kTheyLeft}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeadInScenarioTest, MessagesAfterTheLeadInFindItPlayedInFull) {
  const double gst = StartLeadIn();
  ASSERT_FALSE(HasFailure());
  // "GSTO" marks the server's lead-in over and changes nothing here.
  Push("GSTO", Json::object());
  world.Advance(gst + 1.5 - Now());
  EXPECT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel/MatchPanel"));
  world.Advance(gst + 5.4 - Now());
  EXPECT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel/WaitingPanel"));
  EXPECT_FALSE(world.Shown("SelectionBox"));
  world.Advance(gst + 5.6 - Now());
  ExpectBoardOpen();
  Push("TST", kTheirTurn);
  Push("MOUR", kTheirS);
  ASSERT_TRUE(StepUntil([this] { return OpponentsLetterShown(); }, "the opponent's S"));
  EXPECT_GT(world.Ring(kRed, "RedAnim"), 0.9f) << "the opponent's ring runs";
}

}  // namespace
