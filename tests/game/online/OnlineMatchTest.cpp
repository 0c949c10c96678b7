// The online match on the device: seats, the board the server asks for, turns and rings, and the
// move results the server reports.
#include <gtest/gtest.h>

#include <string>

#include "game/online/MoveResponse.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/shell/GameController.hpp"
#include "support/game/OnlineWorld.hpp"

namespace {

using game::PlayingController;
using onlinetest::kGreen;
using onlinetest::kRed;

// Plays online matches against simulated server messages and taps, then reads the board, scores,
// rings and panels back. The local user is me-1 and the opponent them-2; the chosen colour fixes
// the seats, red being PlayerOne and green PlayerTwo. In a running match TST hands over the turn
// and fills a ring, MOUR reports a move with its lines and score, and TSTO empties a ring. Who has
// the turn when a MOUR arrives decides whether its letter is placed, so the order of deliveries
// matters.
class OnlineMatchTest : public ::testing::Test {
 protected:
  void SetUp() override { world.StartAtHome(); }
  onlinetest::OnlineWorld world;
};

// The fields red and green are the names expected on those seats, and mine is the local user's
// player tag. The flag iAmUserInfo tells which of the two records in the PD message describes the
// local user.
struct SeatCase {
  const char* colour;
  bool iAmUserInfo;
  const char* red;
  const char* green;
  const char* mine;
};
void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.colour << (c.iAmUserInfo ? "/userInfo" : "/compInfo"); }

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second testing::Test base.
class OnlineSeatTest : public OnlineMatchTest, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(OnlineSeatTest, TheLocalUserSitsOnTheLobbyColourWhicheverRecordNamesThem) {
  const SeatCase& c = GetParam();
  // The second argument gives the local user the first move, which the checks on currentPlayer and
  // isMyTurn rely on.
  world.StartMatch(c.colour, true, c.iAmUserInfo);
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneName"), c.red);
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoName"), c.green);
  EXPECT_EQ(PlayingController::myPlayerTag, c.mine);
  EXPECT_EQ(PlayingController::oppPlayerTag, std::string(c.mine) == "PlayerOne" ? "PlayerTwo" : "PlayerOne");
  // The pictures must move with the names: avatar 4 belongs to me-1 and avatar 9 to them-2,
  // whichever seat each one takes.
  const bool meRed = std::string(c.red) == "Me";
  EXPECT_EQ(world.PictureOf(kRed + "PlayerOneImage/Image"), meRed ? "User_avatar/4|me-1" : "User_avatar/9|them-2");
  EXPECT_EQ(world.PictureOf(kGreen + "PlayerTwoImage/Image"), meRed ? "User_avatar/9|them-2" : "User_avatar/4|me-1");
  // The letter buttons take the local user's colour; the first mover has the turn.
  EXPECT_EQ(world.ButtonSprite("S"), meRed ? "Sprites/RedS" : "Sprites/GreenS");
  EXPECT_EQ(PlayingController::currentPlayer, c.mine);
  EXPECT_TRUE(PlayingController::isMyTurn);
}

// For each colour the two rows differ in iAmUserInfo alone and expect the same result, which shows
// that the record's position has no effect on the seats.
INSTANTIATE_TEST_SUITE_P(Colours, OnlineSeatTest,
                         ::testing::Values(SeatCase{"Red", true, "Me", "Them", "PlayerOne"},
                                           SeatCase{"Red", false, "Me", "Them", "PlayerOne"},
                                           SeatCase{"Green", true, "Them", "Me", "PlayerTwo"},
                                           SeatCase{"Green", false, "Them", "Me", "PlayerTwo"}));

TEST_F(OnlineMatchTest, BoardSizeAsTextOrNumberBuildsTheSameBoardAndPlayOpensWithZeroScores) {
  // The first literal keeps its inner quotes, so the message carries "7" as JSON text, while the
  // other two become plain numbers.
  for (const char* size : {R"("7")", "7", "5"}) {
    // The rounds share one world, so each goes back home first, then picks a colour and waits, as
    // a new match needs.
    world.Call("GameController.ResetToHome");
    world.Shell().myColor = "Red";
    world.Shell().WaitForOpponent();
    world.Deliver("PD",
                  std::string(R"({"userInfo":{"_id":"me-1","un":"Me"},"compInfo":{"_id":"them-2","un":"Them"},)") +
                      R"("tos":"them-2","boardsize":)" + size + "}");
    world.Deliver("GST", R"({"timer":5})");
    world.Advance(5.6);
    // Both spellings of seven fall to the 7 branch and give 49 cells; 5 gives 25.
    const std::size_t side = std::string(size) == "5" ? 5u : 7u;
    EXPECT_EQ(game::RectGrid::inst->cells().Size(), side * side) << size;
    EXPECT_EQ(world.TextOf(kRed + "PlayerOneScore"), "0");
    EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoScore"), "0");
    EXPECT_TRUE(PlayingController::isBoardIntialized);
    EXPECT_FALSE(PlayingController::isMyTurn) << "the opponent moves first";
    EXPECT_EQ(PlayingController::currentPlayer, "PlayerTwo");
  }
  // Until a turn starts for the local user, taps write nothing.
  world.Tap(world.CellPath(3, 3));
  // The last round left a 5 by 5 board, indices 0 to 4, so cell (3,3) exists and the tap did land
  // on a cell. It stays empty because the opponent has the turn.
  EXPECT_TRUE(world.ShownOn(*world.CellAt(3, 3), true).empty());
}

// The letter appears at the tap, before any answer. The server's copy then has to replace it, not
// add a second one.
TEST_F(OnlineMatchTest, OwnMoveIsShownAtTheTapAndTheServersCopyReplacesItWithoutADoubleLetter) {
  world.StartMatch("Red", true);
  world.Deliver("TST", R"({"tos":"me-1","timer":10})");
  world.Tap("SelectionBox/SButton");
  world.Tap(world.CellPath(3, 4));
  game::Cell& cell = *world.CellAt(3, 4);
  ASSERT_EQ(world.ShownOn(cell, true).size(), 1u);
  // The tap itself gives up the turn. That lets the server's copy be placed, as a move result
  // arriving while the device has the turn places nothing.
  EXPECT_FALSE(PlayingController::isMyTurn);
  EXPECT_FLOAT_EQ(world.ButtonAlpha("S"), 0.4f);
  EXPECT_FLOAT_EQ(world.ButtonAlpha("O"), 0.4f);

  world.Deliver("MOUR",
                R"({"cellIndex":[3,4],"cellType":"S","issosoccure":false,"SOSDict":[],"soscnt":0,"tos":"me-1"})");
  EXPECT_EQ(world.ShownOn(cell, true).size(), 1u);
  // The replaced letter is no longer shown at once, but it stays a child object until the frame
  // ends, so the children are counted after a step.
  world.Step();
  EXPECT_EQ(cell.Owner().Children().size(), 1u) << "the replaced letter is gone after the frame";
  EXPECT_EQ(cell.Owner().Tag(), "PlayerOne");
  EXPECT_EQ(cell.celltype, "S_Selector");
}

TEST_F(OnlineMatchTest, OpponentMoveWithTwoLinesDrawsThemInTheOpponentsColourAndShowsTheServersScore) {
  world.StartMatch("Red", false);
  // Letters already on the board: S-?-S across and S-?-S upwards around [2,2].
  for (const auto& [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}}) {
    // Each letter gets its own turn start, so the opponent is on turn whenever a move arrives and
    // the letter is placed.
    world.Deliver("TST", R"({"tos":"them-2","timer":10})");
    world.Deliver("MOUR", R"({"cellIndex":[)" + std::to_string(x) + "," + std::to_string(y) +
                              R"(],"cellType":"S","issosoccure":false,"SOSDict":[],"soscnt":0,"tos":"them-2"})");
  }
  world.Deliver("TST", R"({"tos":"them-2","timer":10})");
  // Cell, flag, one direction and the count come as text here, to show that they are read like
  // their plain JSON forms.
  world.Deliver("MOUR",
                R"({"cellIndex":["2","2"],"cellType":"O","issosoccure":"true",)"
                R"("SOSDict":[{"sosDir":[1,0],"oCellcubeindex":[2,2]},{"sosDir":["0","1"],"oCellcubeindex":[2,2]}],)"
                R"("soscnt":"2","tos":"them-2"})");
  game::Cell& o = *world.CellAt(2, 2);
  EXPECT_EQ(o.celltype, "O_Selector");
  EXPECT_EQ(o.Owner().Tag(), "PlayerTwo");
  const auto lines = world.ShownOn(o, false);
  // ASSERT stops the test at a wrong count, because lines[0] and lines[1] are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  for (engine::GameObject* line : lines) {
    auto* renderer = line->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSprite() ? renderer->GetSprite()->path : "", "Sprites/GreenLine");
  }
  // Lines come in SOSDict order. Direction [1,0] runs across and turns the sprite by 90 degrees;
  // ["0","1"] runs upwards and leaves it at 0.
  EXPECT_FLOAT_EQ(lines[0]->transform.localRotation, 90.f);
  EXPECT_FLOAT_EQ(lines[1]->transform.localRotation, 0.f);
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoScore"), "2");
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneScore"), "0");
  EXPECT_TRUE(game::MoveResponse::issosoccure);
}

// The letter is skipped on the device's own turn, but lines and score are still applied. The
// message has one line and soscnt 3, so the expected 3 shows that the score is taken from the
// server and not counted from the lines.
TEST_F(OnlineMatchTest, AMoveResultWhileTheDeviceHasTheTurnDrawsAndScoresButPlacesNothing) {
  world.StartMatch("Green", true);
  world.Deliver("TST", R"({"tos":"me-1","timer":10})");
  world.Deliver("MOUR", R"({"cellIndex":[0,0],"cellType":"S","issosoccure":true,)"
                        R"("SOSDict":[{"sosDir":[1,1],"oCellcubeindex":[1,1]}],"soscnt":3,"tos":"me-1"})");
  EXPECT_TRUE(world.ShownOn(*world.CellAt(0, 0), true).empty());
  const auto lines = world.ShownOn(*world.CellAt(1, 1), false);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->GetComponent<engine::SpriteRenderer>()->GetSprite()->path, "Sprites/GreenLine");
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoScore"), "3") << "the local user sits in green";
}

TEST_F(OnlineMatchTest, ATurnForTheLocalUserHighlightsTheLastReportedLetterOnButtonsInTheirColour) {
  world.StartMatch("Green", false);
  world.Deliver("TST", R"({"tos":"them-2","timer":10})");
  // Letter buttons are dimmed to 0.4 while the opponent has the turn.
  EXPECT_FLOAT_EQ(world.ButtonAlpha("S"), 0.4f);
  world.Deliver("MOUR",
                R"({"cellIndex":[5,5],"cellType":"O","issosoccure":false,"SOSDict":[],"soscnt":0,"tos":"them-2"})");
  EXPECT_EQ(world.CellAt(5, 5)->Owner().Tag(), "PlayerOne") << "the opponent sits in red";
  // The letter last reported was the opponent's O, so this turn start lights O at full alpha and
  // leaves S dimmed.
  world.Deliver("TST", R"({"tos":"me-1","timer":10})");
  EXPECT_TRUE(PlayingController::isMyTurn);
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerTwo");
  EXPECT_EQ(world.ButtonSprite("O"), "Sprites/GreenO");
  EXPECT_FLOAT_EQ(world.ButtonAlpha("O"), 1.f);
  EXPECT_FLOAT_EQ(world.ButtonAlpha("S"), 0.4f);
  // The highlighted letter is the one a tap writes.
  world.Tap(world.CellPath(0, 6));
  // No letter button was tapped in this test, so the O comes from the highlight alone.
  EXPECT_EQ(world.CellAt(0, 6)->celltype, "O_Selector");
}

TEST_F(OnlineMatchTest, RingsFollowTurnStartsAndTimeOutsOfTheirOwnSide) {
  world.StartMatch("Red", true);
  world.Deliver("TST", R"({"timer":"10","tos":"me-1"})");
  EXPECT_FLOAT_EQ(world.Ring(kRed, "RedAnim"), 1.f);
  world.Advance(5.0);
  // Half of the 10 seconds has passed, so the fill is about 0.5; the tolerance allows for time
  // moving in frame steps.
  EXPECT_NEAR(world.Ring(kRed, "RedAnim"), 0.5f, 0.02f);
  world.Advance(6.0);
  // 11 seconds have passed by now, more than the timer's 10. The fill may stop slightly above
  // zero, so its last value is remembered and compared after another second.
  const float end = world.Ring(kRed, "RedAnim");
  EXPECT_LT(end, 0.02f);
  world.Advance(1.0);
  EXPECT_FLOAT_EQ(world.Ring(kRed, "RedAnim"), end) << "a used-up ring keeps its last fill";

  world.Deliver("TST", R"({"tos":"them-2","timer":8})");
  EXPECT_FLOAT_EQ(world.Ring(kGreen, "GreenAnim"), 1.f);
  // A time-out names a player: only that player's ring empties, and the turn state stays.
  world.Deliver("TSTO", R"({"tos":"me-1"})");
  // The red player was named and no time has passed, so the green ring must still be exactly full.
  EXPECT_FLOAT_EQ(world.Ring(kGreen, "GreenAnim"), 1.f);
  world.Deliver("TSTO", R"({"tos":"them-2"})");
  EXPECT_FLOAT_EQ(world.Ring(kGreen, "GreenAnim"), 0.f);
  EXPECT_FALSE(PlayingController::isMyTurn);
  world.Deliver("TST", R"({"tos":"me-1","timer":8})");
  world.Deliver("TSTO", R"({"tos":"me-1"})");
  EXPECT_FLOAT_EQ(world.Ring(kRed, "RedAnim"), 0.f);
  EXPECT_TRUE(PlayingController::isMyTurn) << "a time-out does not take the turn away";
}

TEST_F(OnlineMatchTest, GstoChangesNothing) {
  world.StartMatch("Red", true);
  // The value is taken from the running match instead of being written out, so the test does not
  // depend on which countdown StartMatch uses.
  const int timer = game::PlayerDetails::gsttimer;
  world.Deliver("GSTO", R"({"anything":[1,2,3]})");
  // A payload that is not even an object must be ignored as well.
  world.Deliver("GSTO", "null");
  EXPECT_EQ(game::PlayerDetails::gsttimer, timer);
  EXPECT_TRUE(PlayingController::isMyTurn);
}

TEST_F(OnlineMatchTest, TheOnlineEntryRecordOpensTheColourPanelOnlyWhenItCouldBeRead) {
  // A size other than 7 is set beforehand, so the final check proves that opening the colour panel
  // sets it to 7.
  world.Shell().boardSize = 3;
  game::GameController::Show(world.Shell().connectingPanel);
  // The text "perhaps" is no boolean, so the record fails and the connecting panel stays open. The
  // second record has a real false and passes, though its coins are text.
  world.Deliver("OMR", R"({"UserId":"me-1","dab":"perhaps"})");
  EXPECT_FALSE(world.Shown("MainCanvas/ColorSelectionPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/ConnectingPanel"));
  world.Deliver("OMR", R"({"UserId":"me-1","un":"Me","pp":"4","coins":"900","dab":false})");
  EXPECT_TRUE(world.Shown("MainCanvas/ColorSelectionPanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));
  EXPECT_EQ(world.Shell().boardSize, 7);
}

TEST_F(OnlineMatchTest, OnlineQuitAsksFirstNoKeepsTheMatchGoingAndYesStopsBothRingsAndGoesHome) {
  world.StartMatch("Red", true);
  world.Deliver("TST", R"({"tos":"me-1","timer":10})");
  world.Tap(onlinetest::kOnline + "HomeButton");
  ASSERT_TRUE(world.Shown("GameOverCanvas/MultiplayerQuitGamePanel"));
  EXPECT_TRUE(game::GameController::isMiddleBannerVisible) << "the centre banner is asked for";
  // The match goes on behind the question.
  world.Deliver("MOUR", R"({"cellIndex":[1,1],"cellType":"S","issosoccure":false,"SOSDict":[],"soscnt":2,"tos":"me-1"})");
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneScore"), "2");
  world.Tap("GameOverCanvas/MultiplayerQuitGamePanel/Bg/NoButton");
  EXPECT_FALSE(world.Shown("GameOverCanvas/MultiplayerQuitGamePanel"));
  EXPECT_FALSE(game::GameController::isMiddleBannerVisible);
  EXPECT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_TRUE(PlayingController::isMyTurn);

  // This turn start fills the green ring, so its zero after the Yes button comes from quitting and
  // not from never having been filled.
  world.Deliver("TST", R"({"tos":"them-2","timer":10})");
  world.Tap(onlinetest::kOnline + "HomeButton");
  world.Tap("GameOverCanvas/MultiplayerQuitGamePanel/Bg/YesButton");
  EXPECT_FALSE(world.Shown("GameOverCanvas/MultiplayerQuitGamePanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
  EXPECT_FLOAT_EQ(world.Ring(kRed, "RedAnim"), 0.f);
  EXPECT_FLOAT_EQ(world.Ring(kGreen, "GreenAnim"), 0.f);
  // Leaving the match empties the grid as well as hiding the screen, so no cells are carried into
  // the next match.
  EXPECT_EQ(game::RectGrid::inst->cells().Size(), 0u) << "the board is cleared";
}

}  // namespace
