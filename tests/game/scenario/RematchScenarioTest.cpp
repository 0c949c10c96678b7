// The rematch through real taps against a scripted server: from the result panel of a match
// between two people back through the match panel and the lead-in to a board of its own; the
// opponent asking first; a rematch the balance no longer covers; and "Play again" after a robot.
#include <gtest/gtest.h>

#include <string>

#include "OnlineScenario.hpp"
#include "game/net/MMOpen.hpp"

namespace {

using namespace scenariotest;
using onlinetest::kGreen;
using onlinetest::kMatch;
using onlinetest::kRed;
using onlinetest::kWin;

// Each test first plays to the result panel with PlayToResult, then taps the panel's button and
// follows what the client sends and shows. Where two people play again, PairAgainAndLeadIn and
// ExpectFreshBoard follow in that order, since the first brings up the board whose cells the
// second reads. The robot test gets its pairing from a scripted reply instead of a push. Pushed
// messages are waited for with StepUntil before their effects are read, and the helpers run inside
// ASSERT_NO_FATAL_FAILURE because a fatal assertion ends only the function it stands in.
const std::string kResult = "GameOverCanvas/MultiplayerGameOverPanel";
const std::string kButton = kWin + "RematchButton";

class RematchScenarioTest : public OnlineScenarioTest {
 protected:
  // A match with letters, a line and a score on the board and a running ring, then its result.
  void PlayToResult(const char* room = "Room100") {
    ASSERT_NO_FATAL_FAILURE(OpenBoard(room));
    Push("TST", {{"tos", "them-2"}, {"timer", 10}});
    // Three neighbouring cells, x 2 and y 2 to 4, get S, O and S. Only the third message carries a
    // line and a 1, so the board holds letters, a line and a point that a later match could
    // wrongly inherit.
    Push("MOUR", Mour(2, 2, "S", Json::array(), 0, "them-2"));
    Push("MOUR", Mour(2, 3, "O", Json::array(), 0, "them-2"));
    Push("MOUR", Mour(2, 4, "S", Json::array({Line(0, 1, 2, 3)}), 1, "them-2"));
    Push("TST", {{"tos", "them-2"}, {"timer", 10}});
    ASSERT_TRUE(StepUntil([this] { return world.TextOf(kRed + "PlayerOneScore") == "1"; }, "the opponent's point"));
    // Proves the ring was running before the result arrived; otherwise the later check that it
    // reads 0 could pass without anything having been reset.
    ASSERT_GT(world.Ring(kRed, "RedAnim"), 0.5f);
    Push("RST", {{"win", {{"_id", "them-2"}, {"un", "Them"}, {"pp", "9"}, {"soscnt", 1}}},
                 {"lose", {{"_id", "me-1"}, {"un", "Me"}, {"pp", "4"}, {"soscnt", 0}}},
                 {"wincoins", 180},
                 {"type", "win"}});
    ASSERT_TRUE(StepUntil([this] { return world.Shown(kResult); }, "the result"));
  }

  // The rematch's pairing as the server sends it (seats drawn again: the local user is userInfo
  // this time and moves first), then its lead-in.
  void PairAgainAndLeadIn() {
    // The "tos" of me-1 is what ExpectFreshBoard later sees as isMyTurn, and the boardsize of 7
    // gives the 49 cells it counts.
    Push("PD", Json::parse(R"({"userInfo":{"_id":"me-1","un":"Me","pp":"4"},"compInfo":{"_id":"them-2","un":"Them","pp":"9"},)"
                           R"("tos":"me-1","boardsize":7})"));
    ASSERT_TRUE(StepUntil([this] { return !world.Shown(kResult); }, "the result panel to give way"));
    EXPECT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel"));
    EXPECT_EQ(world.TextOf(kMatch + "OpponentName"), "Them");
    EXPECT_FALSE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg")) << "the last board is gone meanwhile";
    Push("GST", {{"timer", 5}});
    ASSERT_TRUE(StepUntil([this] { return world.Shown(kMatch + "EmptyBox"); }, "the lead-in's coin flight"));
    // The lead-in was announced with a timer of 5, so 5.6 seconds run past its end and the board
    // must be up without further waiting.
    world.Advance(5.6);
    ASSERT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  }

  // Nothing of the match before is left on the screen or in the driver.
  void ExpectFreshBoard() {
    int cells = 0;
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 7; ++y) {
        game::Cell* cell = world.CellAt(x, y);
        // Has to be fatal, because the lines below dereference the cell.
        ASSERT_NE(cell, nullptr);
        ++cells;
        EXPECT_EQ(cell->Owner().Tag(), "EmptyCell") << x << "," << y;
        EXPECT_TRUE(world.ShownOn(*cell, true).empty()) << "a letter at " << x << "," << y;
        EXPECT_TRUE(world.ShownOn(*cell, false).empty()) << "a line at " << x << "," << y;
      }
    EXPECT_EQ(cells, 49);
    EXPECT_EQ(world.TextOf(kRed + "PlayerOneScore"), "0");
    EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoScore"), "0");
    // No "TST" has been pushed for the new match when this runs, so a ring above 0 could only be
    // left from the last one. Call this helper before the first turn message.
    EXPECT_EQ(world.Ring(kRed, "RedAnim"), 0.f);
    EXPECT_EQ(world.Ring(kGreen, "GreenAnim"), 0.f);
    EXPECT_TRUE(world.Driver().mySelector.empty());
    EXPECT_TRUE(game::PlayingController::isMyTurn) << "the new pairing's first mover";
    EXPECT_FALSE(game::PlayingController::isGameOver);
    EXPECT_FALSE(world.Shown(kResult));
  }
};

TEST_F(RematchScenarioTest, BothAskAndTheRematchPlaysOnAFreshBoardWithoutGoingHome) {
  ASSERT_NO_FATAL_FAILURE(PlayToResult());
  world.Tap(kButton);
  EXPECT_EQ(Raw("RM"), R"({"en":"RM","data":[""]})");
  // Read before any "RMR" is pushed, so this label comes from the tap itself and not from the
  // server's word.
  EXPECT_EQ(world.TextOf(kButton + "/Text"), "Waiting…");
  Push("RMR", {{"state", "waiting"}});
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kWin + "RematchNote").starts_with("Waiting for opponent…"); },
                        "the server's word"));

  ASSERT_NO_FATAL_FAILURE(PairAgainAndLeadIn());
  ASSERT_NO_FATAL_FAILURE(ExpectFreshBoard());
  EXPECT_TRUE(Sent("HOME").empty()) << "the result panel was not closed";
  EXPECT_EQ(Sent("SP").size(), 1u) << "no sign-in: the way home was not taken";
  EXPECT_EQ(Sent("BTC").size(), 1u) << "the server pairs the rematch itself";

  // A maintenance now waits for the rematch's end, as for any match.
  Push("MM", {{"remove_after", 60}, {"text", "Works"}});
  // Waiting for the stored text shows that the message was handled; without it the canvas could be
  // hidden merely because nothing had arrived yet.
  ASSERT_TRUE(StepUntil([] { return game::MMOpen::msgtext == "Works"; }, "the maintenance record"));
  EXPECT_FALSE(world.Shown("MaintenanceCanvas"));

  // The board plays.
  Push("TST", {{"tos", "me-1"}, {"timer", 10}});
  // An almost full green ring shows that the turn has reached the local user before the taps below
  // try to place a letter.
  ASSERT_TRUE(StepUntil([this] { return world.Ring(kGreen, "GreenAnim") > 0.9f; }, "the local user's ring"));
  world.Tap("SelectionBox/SButton");
  world.Tap(world.CellPath(0, 0));
  EXPECT_EQ(Raw("MOU"), R"({"en":"MOU","data":{"cellIndex":"[0,0]","cellType":"S"}})");
}

TEST_F(RematchScenarioTest, TheOpponentAskedFirstAndTheTapStartsIt) {
  ASSERT_NO_FATAL_FAILURE(PlayToResult());
  Push("RMR", {{"state", "asked"}});
  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kWin + "RematchNote").starts_with("Rematch? (opponent is ready)"); },
                        "the opponent's ask"));
  world.Tap(kButton);
  EXPECT_EQ(Raw("RM"), R"({"en":"RM","data":[""]})");
  // The same tap reads "Waiting…" when nobody has asked yet; here the "asked" state came first, so
  // the button goes straight to "Starting…" and the note disappears.
  EXPECT_EQ(world.TextOf(kButton + "/Text"), "Starting…");
  EXPECT_FALSE(world.Shown(kWin + "RematchNote"));
  ASSERT_NO_FATAL_FAILURE(PairAgainAndLeadIn());
  ASSERT_NO_FATAL_FAILURE(ExpectFreshBoard());
}

TEST_F(RematchScenarioTest, ABalanceShortOfTheBetGoesHomeUnderTheNotEnoughWingsPanel) {
  ASSERT_NO_FATAL_FAILURE(PlayToResult());
  world.Tap(kButton);
  ASSERT_EQ(Raw("RM"), R"({"en":"RM","data":[""]})");
  // Counted before the refusal is pushed, so the wait below is met only by a further sign-in and
  // not by the one that opened the session.
  const std::size_t signIns = Sent("SP").size();
  Push("OUC", Json::object());
  ASSERT_TRUE(StepUntil([this] { return world.Shown("MainCanvas/NotEnoughWingsPanel"); }, "the refusal"));
  EXPECT_FALSE(world.Shown(kResult));
  EXPECT_FALSE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  ASSERT_TRUE(StepUntil([&] { return Sent("SP").size() > signIns; }, "the sign-in of the way home"));
  world.Tap("MainCanvas/NotEnoughWingsPanel/Bg/CloseButton");
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

TEST_F(RematchScenarioTest, PlayAgainAfterARobotEntersTheSameRoomWithoutGoingHome) {
  Json robot = PD();
  robot["userInfo"]["is_robot"] = true;
  // Scripted before PlayToResult so that it is in place for both pairings: the second "WR" is
  // answered by it too, which is why no "PD" is pushed further down.
  server.Script("WR", {ScriptedServer::Message("WRR"), ScriptedServer::Message("PD", robot)});
  ASSERT_NO_FATAL_FAILURE(PlayToResult("Room500"));
  ASSERT_EQ(world.TextOf(kButton + "/Text"), "Play again");
  EXPECT_FALSE(world.Shown(kWin + "RematchNote"));

  world.Tap(kButton);
  EXPECT_FALSE(world.Shown(kResult));
  EXPECT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel")) << "the match panel at once, seeking";
  ASSERT_TRUE(StepUntil([this] { return Sent("BTC").size() == 2; }, "the room's bet again"));
  // The two requests write the bet differently: "BTC" sends the coins as the string "500", "WR" as
  // the number 500. The exact text pins both forms.
  EXPECT_EQ(Sent("BTC").back().text, R"({"en":"BTC","data":{"coins":"500"}})");
  ASSERT_TRUE(StepUntil([this] { return Sent("WR").size() == 2; }, "the pairing asked again"));
  EXPECT_EQ(Sent("WR").back().text, R"({"en":"WR","data":{"coins":500,"boardSize":"[7,7]"}})");
  EXPECT_TRUE(Sent("RM").empty());
  EXPECT_TRUE(Sent("HOME").empty());
  EXPECT_EQ(Sent("SP").size(), 1u);

  ASSERT_TRUE(StepUntil([this] { return world.TextOf(kMatch + "OpponentName") == "Them"; }, "the robot paired again"));
  Push("GST", {{"timer", 5}});
  ASSERT_TRUE(StepUntil([this] { return world.Shown(kMatch + "EmptyBox"); }, "the lead-in"));
  world.Advance(5.6);
  ASSERT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y) EXPECT_EQ(world.CellAt(x, y)->Owner().Tag(), "EmptyCell") << x << "," << y;
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneScore"), "0");
}

}  // namespace
