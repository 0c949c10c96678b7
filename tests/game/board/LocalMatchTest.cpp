/*
 * Plays two-seat matches without the computer through simulated taps, from the choice of a letter
 * to the game-over panel. Each test starts a match in its own BoardWorld, then reads the driver,
 * the cells and the shell to see what a tap changed. Turn and score live in static members of
 * PlayingController, while the chosen letters are kept in the driver: mySelector for the first
 * seat, oppSelector for the second. A tap on an empty cell needs a letter, and it passes the turn
 * unless it scores.
 */
#include <gtest/gtest.h>

#include <string>

#include "BoardWorld.hpp"
#include "engine/store/PrefStore.hpp"

namespace game::test {
namespace {

class LocalMatchTest : public ::testing::Test {
 protected:
  void SetUp() override { world.StartMatch(/*computer=*/false); }

  float Alpha(std::string_view letter) { return world.ButtonRenderer(letter)->color.a; }
  std::string Picture(std::string_view letter) { return world.ButtonRenderer(letter)->sprite.Path(); }
  // Any name but RedAnim is looked up under the green panel, so the name must be that of a marker
  // on its own seat's panel.
  bool MarkerOn(std::string_view name) {
    auto& d = world.Driver();
    auto* panel = name == "RedAnim" ? d.redPlayerOneInfo.Get() : d.greenPlayerTwoInfo.Get();
    return panel->FindInDescendants(name)->ActiveSelf();
  }
  int SelectorSounds() { return world.CountSounds(AudioManager::kSelectorClip); }

  BoardWorld world;
};

// No letter is chosen yet, so both buttons show at 0.4 alpha; a chosen one shows at 1.
TEST_F(LocalMatchTest, StartShowsRedButtonsDimmedAndTheRedMarker) {
  EXPECT_TRUE(PlayingController::isBoardIntialized);
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
  EXPECT_FLOAT_EQ(Alpha("S"), 0.4f);
  EXPECT_FLOAT_EQ(Alpha("O"), 0.4f);
  EXPECT_EQ(Picture("S"), "Sprites/RedS");
  EXPECT_EQ(Picture("O"), "Sprites/RedO");
  EXPECT_TRUE(MarkerOn("RedAnim"));
  EXPECT_FALSE(MarkerOn("GreenAnim"));
}

TEST_F(LocalMatchTest, TappingALetterButtonChoosesAndHighlightsIt) {
  world.TapLetter("O");
  EXPECT_EQ(world.Driver().mySelector, "O_Selector");
  EXPECT_FLOAT_EQ(Alpha("O"), 1.f);
  EXPECT_FLOAT_EQ(Alpha("S"), 0.4f);
  // The count is cumulative: one after the first choice, two after the second.
  EXPECT_EQ(SelectorSounds(), 1);
  world.TapLetter("S");
  EXPECT_EQ(world.Driver().mySelector, "S_Selector");
  EXPECT_FLOAT_EQ(Alpha("S"), 1.f);
  EXPECT_FLOAT_EQ(Alpha("O"), 0.4f);
  EXPECT_EQ(SelectorSounds(), 2);
  // Only alpha changes.
  EXPECT_FLOAT_EQ(world.ButtonRenderer("S")->color.r, 1.f);
}

TEST_F(LocalMatchTest, TappingAnEmptyCellWithoutALetterPlacesNothing) {
  world.TapCell(2, 2);
  EXPECT_EQ(world.CellAt(2, 2).Owner().Tag(), "EmptyCell");
  // popUP opens instead of a move, and the turn stays with the first seat.
  EXPECT_TRUE(world.Shell().popUP->ActiveSelf());
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
}

TEST_F(LocalMatchTest, TapsOnFilledCellsAndEmptySpaceAreIgnored) {
  world.TapLetter("S");
  world.TapCell(2, 2);
  ASSERT_EQ(world.CellAt(2, 2).Owner().Tag(), "PlayerOne");
  ASSERT_EQ(PlayingController::currentPlayer, "PlayerTwo");
  world.TapCell(2, 2);
  EXPECT_EQ(world.CellAt(2, 2).Owner().Tag(), "PlayerOne");
  // A second letter drawn on the same cell would raise the child count to 2.
  EXPECT_EQ(world.CellAt(2, 2).Owner().ChildCount(), 1u);
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerTwo");
  world.runner->TapScreen({5.f, 5.f});
  world.runner->Step();
  EXPECT_EQ(world.Driver().filledCells.Size(), 1u);
}

TEST_F(LocalMatchTest, ATapOnAConfirmationOverTheBoardNeverReachesTheCellBelow) {
  // With a letter already chosen, a tap that got through would fill the cell, so the covering
  // panel is what keeps it empty.
  world.TapLetter("S");
  world.runner->BackKey();  // the quit confirmation covers the whole screen
  world.runner->Step();
  ASSERT_TRUE(world.Shell().quitGamePanel->ActiveInHierarchy());
  world.TapCell(3, 3);
  EXPECT_EQ(world.CellAt(3, 3).Owner().Tag(), "EmptyCell");
  EXPECT_EQ(world.Driver().filledCells.Size(), 0u);
}

TEST_F(LocalMatchTest, TapsAreIgnoredWhileTheDeviceTakesNoMove) {
  PlayingController::isMyTurn = false;
  world.TapLetter("S");
  EXPECT_TRUE(world.Driver().mySelector.empty());
  // isMyTurn goes back to true first, so that the second half shows isBoardIntialized blocking the
  // tap on its own.
  PlayingController::isMyTurn = true;
  PlayingController::isBoardIntialized = false;
  world.TapLetter("S");
  EXPECT_TRUE(world.Driver().mySelector.empty());
}

TEST_F(LocalMatchTest, TheTurnPassesBetweenSeatsWithTheirOwnLetters) {
  world.TapLetter("O");
  world.TapCell(0, 0);
  // The second seat starts with S chosen, on green buttons, without any tap.
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerTwo");
  EXPECT_TRUE(PlayingController::isMyTurn);
  EXPECT_EQ(world.Driver().oppSelector, "S_Selector");
  EXPECT_EQ(Picture("S"), "Sprites/GreenS");
  EXPECT_EQ(Picture("O"), "Sprites/GreenO");
  EXPECT_FLOAT_EQ(Alpha("S"), 1.f);
  EXPECT_FLOAT_EQ(Alpha("O"), 0.4f);
  EXPECT_TRUE(MarkerOn("GreenAnim"));
  EXPECT_FALSE(MarkerOn("RedAnim"));

  // Green places its preset S without tapping a button; nothing scores, so the turn passes back.
  world.TapCell(6, 6);
  EXPECT_EQ(world.CellAt(6, 6).celltype, "S_Selector");
  EXPECT_EQ(world.CellAt(6, 6).Owner().Tag(), "PlayerTwo");
  // Back to the first seat, whose O is still chosen.
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
  EXPECT_EQ(Picture("S"), "Sprites/RedS");
  EXPECT_FLOAT_EQ(Alpha("O"), 1.f);
  EXPECT_FLOAT_EQ(Alpha("S"), 0.4f);
  EXPECT_TRUE(MarkerOn("RedAnim"));
  world.TapCell(3, 3);
  EXPECT_EQ(world.CellAt(3, 3).celltype, "O_Selector");
}

// Fills every empty cell in board order with the given letter, seat after seat.
void FillWithO(BoardWorld& world) {
  // Each accepted tap takes a cell out of emptyCells, so the first entry is a new one each round
  // and the loop ends when the board is full.
  while (!world.Driver().emptyCells.Empty()) {
    // Letters stay chosen from turn to turn, so a button is tapped only if the moving seat does
    // not hold O already.
    if (PlayingController::currentPlayer == "PlayerOne" && world.Driver().mySelector != "O_Selector") world.TapLetter("O");
    if (PlayingController::currentPlayer == "PlayerTwo" && world.Driver().oppSelector != "O_Selector") world.TapLetter("O");
    Cell* next = world.Driver().emptyCells.At(0);
    ASSERT_TRUE(world.TapCell(next->index.x, next->index.y));
    // A cell that stayed empty would be picked again forever; the assertion ends this helper,
    // though not the test that called it.
    ASSERT_NE(next->Owner().Tag(), "EmptyCell") << next->Key();
  }
}

TEST_F(LocalMatchTest, AWholeMatchEndsThreeSecondsAfterTheLastCellWithTheWinner) {
  world.TapLetter("S");
  world.TapCell(0, 0);  // red S
  world.TapLetter("O");
  world.TapCell(1, 0);  // green O
  world.TapCell(2, 0);  // red S: S-O-S, red moves again
  ASSERT_EQ(PlayingController::playerOneSOS, 1);
  ASSERT_EQ(PlayingController::currentPlayer, "PlayerOne");
  // The remaining cells all get O, and the only two S's already share their single line, so the
  // score stays 1 to 0.
  FillWithO(world);
  ASSERT_EQ(PlayingController::playerOneSOS, 1);
  ASSERT_EQ(PlayingController::PlayerTwoSOS, 0);

  auto& shell = world.Shell();
  // The two steps bracket the three-second pause: no panel at 2.9 seconds, the result by 3.05.
  world.runner->Advance(2.9);
  EXPECT_FALSE(shell.gameoverPanel->ActiveSelf());
  world.runner->Advance(0.15);
  auto& d = world.Driver();
  EXPECT_TRUE(shell.gameoverPanel->ActiveSelf());
  EXPECT_FALSE(shell.playingScreen->Parent()->ActiveSelf());
  EXPECT_FALSE(shell.board->ActiveSelf());
  EXPECT_EQ(d.winText->text, "Player 1 Win!!!");
  EXPECT_EQ(d.redSOSLabel->text, "Player 1");
  EXPECT_EQ(d.greenSOSLabel->text, "Player 2");
  EXPECT_EQ(d.redSOS->text, "1");
  EXPECT_EQ(d.greenSOS->text, "0");
  EXPECT_FALSE(d.winDisplay->ActiveSelf());
  EXPECT_EQ(world.Engine().GetPrefs().GetInt("TotalWin", -1), 0);  // only wins against the computer count
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
}

TEST_F(LocalMatchTest, EqualPointsEndInADraw) {
  // A board of O alone holds no S-O-S, so both seats end on 0.
  FillWithO(world);
  world.runner->Advance(3.05);
  EXPECT_EQ(world.Driver().winText->text, "Match Draw...");
  EXPECT_EQ(world.Driver().redSOS->text, "0");
  EXPECT_EQ(world.Engine().GetPrefs().GetInt("TotalWin", -1), 0);
}

TEST_F(LocalMatchTest, ALastMoveThatScoresAlsoEndsTheMatchAfterThreeSeconds) {
  // Every cell but [6,6] is filled; green's S there closes [4,4]-[5,5]-[6,6].
  for (const auto& [key, cell] : world.Grid().cells()) {
    const CubeIndex at = cell->index;
    if (at == CubeIndex{6, 6}) continue;
    const bool s = at == CubeIndex{4, 4};
    world.Put(at.x, at.y, s ? "S_Selector" : "O_Selector", "PlayerOne");
  }
  // The board was filled without taps, so turn and letter are set by hand to make the last cell a
  // green S.
  PlayingController::currentPlayer = "PlayerTwo";
  world.Driver().oppSelector = "S_Selector";
  // A scoring move normally keeps the turn, but here no cell is left to play, so the match must
  // still end.
  world.TapCell(6, 6);
  ASSERT_EQ(PlayingController::PlayerTwoSOS, 1);
  world.runner->Advance(2.9);
  EXPECT_FALSE(world.Shell().gameoverPanel->ActiveSelf());
  world.runner->Advance(0.15);
  EXPECT_EQ(world.Driver().winText->text, "Player 2 Win!!!");
  EXPECT_EQ(world.Driver().greenSOS->text, "1");
}

TEST_F(LocalMatchTest, LeavingDuringTheEndPauseDropsTheResult) {
  FillWithO(world);
  world.runner->Advance(1.0);
  world.Grid().ClearGrid();  // the shell's reset on the way home
  // 1.0 + 2.5 seconds goes past the three-second mark, so a result still pending would have shown
  // by now.
  world.runner->Advance(2.5);
  EXPECT_FALSE(world.Shell().gameoverPanel->ActiveSelf());
  EXPECT_TRUE(world.Shell().board->ActiveSelf());
}

}  // namespace
}  // namespace game::test
