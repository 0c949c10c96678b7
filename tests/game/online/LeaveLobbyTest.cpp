// Leaving the lobby while the lead-in to an online match runs: the online playing screen must not
// open over the home screen afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/net/NetworkManager.hpp"
#include "game/shell/GameController.hpp"
#include "support/game/OnlineWorld.hpp"

namespace {

using onlinetest::OnlineWorld;

struct LeaveCase {
  // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  double secondsAfterGst;  // when the user leaves
  // Runs once the time above has passed and must leave the home screen showing, since the test
  // checks that before another step.
  std::function<void(OnlineWorld&)> leave;
};
// GoogleTest finds this by the argument's type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveLobbyTest : public ::testing::TestWithParam<LeaveCase> {
 protected:
  void SetUp() override {
    world.StartAtHome();
    world.Shell().myColor = "Red";
    world.Shell().boardSize = 7;
    world.Shell().WaitForOpponent();
    world.Deliver("PD",
                  R"({"userInfo":{"_id":"me-1","un":"Me","pp":"4"},"compInfo":{"_id":"them-2","un":"Them","pp":"9"},)"
                  R"("tos":"me-1","boardsize":7})");
    // Starts the lead-in and is time zero for secondsAfterGst.
    world.Deliver("GST", R"({"timer":5})");
  }
  OnlineWorld world;
};

TEST_P(LeaveLobbyTest, NoOnlineScreenOpensAfterTheUserLeft) {
  const LeaveCase& c = GetParam();
  world.Advance(c.secondsAfterGst);
  c.leave(world);
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  // The coins are counted one step later, so their removal need not be finished inside the leaving
  // call itself.
  world.Step();
  EXPECT_TRUE(world.Find("MainCanvas/MatchDetailsPanel/MatchPanel/WingLayer")->Children().empty())
      << "no coin of the left lead-in stays behind";
  // Outlasts whatever is left of a lead-in. With two running, the second started 4.6 seconds
  // before the quit and would end within this time.
  world.Advance(8.0);
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  EXPECT_FALSE(world.Shown("SelectionBox"));
  EXPECT_FALSE(game::PlayingController::isBoardIntialized && game::RectGrid::inst->cells().Size() > 0)
      << "no online board was built";
  // The next match's lead-in still runs to its end.
  world.Shell().WaitForOpponent();
  // No new "PD" comes, so the board takes the size 7 set earlier: 7 x 7 gives the 49 cells. The
  // 5.6 seconds go past the timer's 5.
  world.Deliver("GST", R"({"timer":5})");
  world.Advance(5.6);
  EXPECT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_EQ(game::RectGrid::inst->cells().Size(), 49u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveLobbyTest,
    ::testing::Values(LeaveCase{"MatchBackDuringTheCoinFlight", 1.0,
                                [](OnlineWorld& w) { w.Tap("MainCanvas/MatchDetailsPanel/BackButton"); }},
                      // A second "GST" runs a second lead-in; the first one has opened the match when the user
                      // quits it, and the second must not open it again.
                      LeaveCase{"OnlineQuitWhileASecondLeadInRuns", 1.0,
                                [](OnlineWorld& w) {
                                  w.Deliver("GST", R"({"timer":5})");
                                  // The first lead-in is now 5.6 seconds old and has opened the
                                  // match; the second is at 4.6 and still has its end to come.
                                  w.Advance(4.6);
                                  // A failed ASSERT returns from this lambda only; the test body
                                  // goes on with its own checks.
                                  ASSERT_TRUE(w.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
                                  w.Tap("MainCanvas/MultiplayerPlayingScreenBg/SafeArea/HomeButton");
                                  ASSERT_TRUE(w.Shown("GameOverCanvas/MultiplayerQuitGamePanel"));
                                  w.Tap("GameOverCanvas/MultiplayerQuitGamePanel/Bg/YesButton");
                                }},
                      LeaveCase{"ConnectionLostDuringTheWaitingPanel", 4.0,
                                [](OnlineWorld& w) {
                                  ASSERT_TRUE(w.Shown("MainCanvas/MatchDetailsPanel/WaitingPanel"));
                                  ASSERT_NE(game::NetworkManager::instance.Get(), nullptr);
                                  // Called directly in place of a real connection loss, so no
                                  // network timing decides when the leaving happens.
                                  game::NetworkManager::instance->ResetDataOnDisConnect();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeaveLobbyStartTest, AMatchStartThatArrivesAfterTheUserLeftOpensNothing) {
  OnlineWorld world;
  world.StartAtHome();
  world.Shell().myColor = "Red";
  world.Shell().WaitForOpponent();
  // The user leaves before any "GST", so there is no lead-in to cancel: the late message itself
  // must be ignored.
  world.Tap("MainCanvas/MatchDetailsPanel/BackButton");
  world.Deliver("GST", R"({"timer":5})");
  world.Advance(6.0);
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_EQ(game::RectGrid::inst->cells().Size(), 0u);
}

TEST(LeaveLobbyStartTest, ASecondStartDuringAMatchDoesNotRebuildItsBoard) {
  OnlineWorld world;
  world.StartAtHome();
  world.StartMatch("Red", true);
  // Gives the local user the turn, so the two taps below write an S into cell 2,2.
  world.Deliver("TST", R"({"tos":"me-1","timer":10})");
  world.Tap("SelectionBox/SButton");
  world.Tap(world.CellPath(2, 2));
  world.Deliver("GST", R"({"timer":5})");
  // A second lead-in would have ended by now. A rebuilt board would have an empty cell 2,2, so the
  // S there shows that the first board is still in place.
  world.Advance(6.0);
  EXPECT_EQ(world.CellAt(2, 2)->celltype, "S_Selector") << "the match's board is kept";
}

}  // namespace
