// Maintenance as the server runs it, through real taps: the server lets a running match finish and
// closes the lobby. The maintenance screen never covers a running match (it shows once the user is
// back home), takes a waiting user out of the room, and ends by itself with a fresh sign-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OnlineScenario.hpp"
#include "game/net/MMNStart.hpp"
#include "game/net/MMOpen.hpp"
#include "game/shell/TimeSpanText.hpp"

namespace {

using namespace scenariotest;
using game::PlayingController;
using onlinetest::kMatch;
using onlinetest::kWin;

const std::string kScreen = "MaintenanceCanvas";
const std::string kScreenText = "MaintenanceCanvas/Panel/Text";

class MaintenanceScenarioTest : public OnlineScenarioTest {
 protected:
  // "MM" from the server; the game time it was handled at.
  double PushMaintenance(int seconds, const char* text) {
    Push("MM", {{"remove_after", seconds}, {"text", text}});
    EXPECT_TRUE(StepUntil([&] { return game::MMOpen::msgtext == text; }, "the maintenance record"));
    return Now();
  }
  // The result of the running match, a win of the local user.
  void PushResult() {
    Push("RST", {{"win", {{"_id", "me-1"}, {"un", "Me"}, {"pp", "4"}, {"soscnt", 1}}},
                 {"lose", {{"_id", "them-2"}, {"un", "Them"}, {"pp", "9"}, {"soscnt", 0}}},
                 {"wincoins", 180},
                 {"type", "win"}});
    ASSERT_TRUE(StepUntil([this] { return world.Shown("GameOverCanvas/MultiplayerGameOverPanel"); }, "the result"));
  }
  std::size_t SignIns() { return Sent("SP").size(); }
  // Frames until game time `seconds` (a server message may have taken game time to arrive).
  void AdvanceTo(double seconds) {
    if (seconds > Now()) world.Advance(seconds - Now());
  }
};

TEST_F(MaintenanceScenarioTest, DuringAMatchTheScreenWaitsForItsEndThenEndsBySignInAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard("Room100"));
  const double arrived = PushMaintenance(60, "Closed for works");
  EXPECT_FALSE(world.Shown(kScreen)) << "the running match is not covered";

  // The match goes on: the user still moves, and the result shows.
  Push("TST", {{"tos", "me-1"}, {"timer", 10}});
  ASSERT_TRUE(StepUntil([] { return PlayingController::isMyTurn; }, "the local user's turn"));
  world.Tap("SelectionBox/SButton");
  world.Tap(world.CellPath(3, 3));
  EXPECT_EQ(Raw("MOU"), R"({"en":"MOU","data":{"cellIndex":"[3,3]","cellType":"S"}})");
  ASSERT_NO_FATAL_FAILURE(PushResult());
  EXPECT_FALSE(world.Shown(kScreen)) << "nor is its result";
  world.Advance(10.0);

  // Home: the screen, counting down what is left of the server's minute.
  const std::size_t signIns = SignIns();
  world.Tap(kWin + "CloseButton");
  ASSERT_TRUE(world.Shown(kScreen));
  const double opened = Now();
  const int left = static_cast<int>(std::ceil(60.0 - (opened - arrived)));
  EXPECT_EQ(world.TextOf(kScreenText), "Closed for works " + game::TimeSpanText(left - 1));
  EXPECT_EQ(Raw("HOME"), R"({"en":"HOME","data":[null]})");
  AdvanceTo(opened + left - 0.5);
  EXPECT_TRUE(world.Shown(kScreen));
  EXPECT_EQ(world.TextOf(kScreenText), "Closed for works 00:00:00");
  EXPECT_EQ(SignIns(), signIns) << "no sign-in while the screen shows";

  // Its end: the screen goes and the game signs in again.
  world.Advance(1.0);
  EXPECT_FALSE(world.Shown(kScreen));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  ASSERT_TRUE(StepUntil([&] { return SignIns() == signIns + 1; }, "the sign-in after the maintenance"));
}

TEST_F(MaintenanceScenarioTest, AMaintenanceThatEndsDuringTheMatchIsNotShownAfterIt) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard("Room100"));
  AdvanceTo(PushMaintenance(5, "Short works") + 6.0);
  ASSERT_NO_FATAL_FAILURE(PushResult());
  const std::size_t signIns = SignIns();
  world.Tap(kWin + "CloseButton");
  EXPECT_FALSE(world.Shown(kScreen));
  ASSERT_TRUE(StepUntil([&] { return SignIns() == signIns + 1; }, "the sign-in of the way home"));
}

// The notice of a coming maintenance waits for the match as well, and counts on from where it is.
TEST_F(MaintenanceScenarioTest, TheNoticeWaitsForTheMatchToo) {
  ASSERT_NO_FATAL_FAILURE(OpenBoard("Room100"));
  Push("MMN", {{"start_after", 120}, {"remove_after", 180}, {"text", "Works in"}});
  ASSERT_TRUE(StepUntil([] { return game::MMNStart::msgtext == "Works in"; }, "the notice record"));
  const double arrived = Now();
  EXPECT_FALSE(world.Shown("MMStartAfter"));
  ASSERT_NO_FATAL_FAILURE(PushResult());
  EXPECT_FALSE(world.Shown("MMStartAfter"));
  world.Tap(kWin + "CloseButton");
  ASSERT_TRUE(world.Shown("MMStartAfter"));
  const int left = static_cast<int>(std::ceil(120.0 - (Now() - arrived)));
  EXPECT_EQ(world.TextOf("MMStartAfter/Panel/Text"), "Works in " + game::TimeSpanText(left - 1));
}

// Waiting for an opponent when the lobby closes: the user is told and taken home, not left on "???".
TEST_F(MaintenanceScenarioTest, AUserWaitingInARoomIsTakenHomeUnderTheScreen) {
  server.Script("WR", {ScriptedServer::Message("WRR")});
  ASSERT_NO_FATAL_FAILURE(EnterRoom("Room100"));
  ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/MatchDetailsPanel"); }, "the match panel"));
  ASSERT_EQ(world.TextOf(kMatch + "OpponentName"), "???");
  const double opened = PushMaintenance(30, "Closed for works");
  EXPECT_TRUE(world.Shown(kScreen));
  EXPECT_EQ(world.TextOf(kScreenText), "Closed for works 00:00:29");
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(BottomBannerShown()) << "the lobby's banner goes with it";
  const std::size_t signIns = SignIns();
  AdvanceTo(opened + 30.5);
  EXPECT_FALSE(world.Shown(kScreen));
  ASSERT_TRUE(StepUntil([&] { return SignIns() == signIns + 1; }, "the sign-in after the maintenance"));
}

// A newer maintenance message replaces the countdown: the older one's end does not close the screen.
TEST_F(MaintenanceScenarioTest, TheLatestMessageDecidesWhenTheScreenEnds) {
  const double first = PushMaintenance(3, "First");
  const double second = PushMaintenance(10, "Longer");
  AdvanceTo(first + 4.0);
  EXPECT_TRUE(world.Shown(kScreen)) << "past the first one's end";
  EXPECT_EQ(world.TextOf(kScreenText).substr(0, 7), "Longer ");
  AdvanceTo(second + 10.5);
  EXPECT_FALSE(world.Shown(kScreen));
}

}  // namespace
