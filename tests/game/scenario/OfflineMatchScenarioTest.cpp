#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/scene/GameObject.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using game::PlayingController;

// The result line for the final points, by the rule: more points win, equal points draw.
std::string ResultLine(int red, int green, const std::string& first, const std::string& second) {
  if (red > green) return first + " Win!!!";
  if (green > red) return second + " Win!!!";
  return "Match Draw...";
}

// The result panel shows these points, names and result line, with the playing screen gone.
void ExpectResultPanel(GameWorld& world, const std::string& first, const std::string& second, int red, int green,
                       const std::string& result) {
  EXPECT_TRUE(world.Shown("GameOverCanvas/GameOverPanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/PlayingScreenBg"));
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/WinText"), result);
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/RedSOSLabel"), first);
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/GreenSOSLabel"), second);
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/RedSOSTxt"), std::to_string(red));
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/GreenSOSTxt"), std::to_string(green));
}

// The line pictures on the board in one colour ("Sprites/RedLine" or "Sprites/GreenLine"): one
// for every point scored, drawn apart from the counters.
int LinesDrawn(std::string_view sprite) {
  int count = 0;
  for (const auto& [key, cell] : game::RectGrid::inst->cells())
    for (const auto& child : cell->Owner().Children())
      if (auto* renderer = child->GetComponent<engine::SpriteRenderer>(); renderer && renderer->sprite.Path() == sprite)
        ++count;
  return count;
}

// From a clean device: through the launch screen and the login screen (guest, save) to home.
void ReachHome(GameWorld& world) {
  world.LaunchToFirstScreen();
  world.Tap("LoginCanvas/LoginPanel/GuestButton");
  world.Tap("LoginCanvas/ProfileEditPanel/SafeArea/SaveButton");
  world.Advance(1.1);  // the interstitial's preloader
  ASSERT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

TEST(OfflineMatchScenarioTest, TwoPlayersOnOneDevicePlayAWholeMatchToTheResult) {
  GameWorld world;
  ReachHome(world);
  world.Tap("MainCanvas/HomePanel/SafeArea/TwoPlayerButton");
  ASSERT_EQ(PlayingController::currentPlayer, "PlayerOne");

  // Each move: the seat picks a letter (S on even moves, O on odd ones), then taps the first
  // empty cell. Scoring moves keep the turn; all of it goes through the real taps.
  int moves = 0;
  while (world.Engine().GetScene().FindWithTag("EmptyCell") && moves < 100) {
    world.Tap(moves % 2 == 0 ? "#S_Selector" : "#O_Selector");
    world.Tap("#EmptyCell");
    ++moves;
  }
  ASSERT_EQ(moves, 49);
  // The pattern is a chequerboard of S and O: 36 horizontal and vertical lines, none diagonal.
  // Played out by hand, turn by turn, the first seat takes 19 of them and the second 17.
  EXPECT_EQ(LinesDrawn("Sprites/RedLine"), 19);
  EXPECT_EQ(LinesDrawn("Sprites/GreenLine"), 17);
  world.Advance(2.9);
  EXPECT_FALSE(world.Shown("GameOverCanvas/GameOverPanel")) << "the result waits 3 s";
  world.Advance(0.2);
  ExpectResultPanel(world, "Player 1", "Player 2", 19, 17, "Player 1 Win!!!");
  EXPECT_FALSE(world.Shown("GameOverCanvas/GameOverPanel/Bg/WinDisplay")) << "wins are counted against the computer only";

  world.Advance(1.1);
  world.Tap("GameOverCanvas/GameOverPanel/Bg/HomeButton");
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("GameOverCanvas/GameOverPanel"));
  EXPECT_EQ(PlayingController::currentPlayer, "");
}

TEST(OfflineMatchScenarioTest, AMatchAgainstTheComputerIsPlayedToTheResult) {
  GameWorld world;
  ReachHome(world);
  const int winsBefore = world.Prefs().GetInt("TotalWin");
  world.Tap("MainCanvas/HomePanel/SafeArea/CompButton");
  ASSERT_TRUE(PlayingController::isComputer);

  // The person always writes S into the first empty cell; the computer answers after its pause.
  double waited = 0;
  while (!world.Shown("GameOverCanvas/GameOverPanel") && waited < 600) {
    if (PlayingController::isMyTurn && PlayingController::currentPlayer == "PlayerOne" &&
        world.Engine().GetScene().FindWithTag("EmptyCell")) {
      world.Tap("#S_Selector");
      world.Tap("#EmptyCell");
    } else {
      world.Advance(0.1);
      waited += 0.1;
    }
  }
  ASSERT_TRUE(world.Shown("GameOverCanvas/GameOverPanel"));
  EXPECT_EQ(world.Engine().GetScene().FindWithTag("EmptyCell"), nullptr);
  // The computer's letters are random: the points expected are the lines drawn in each colour.
  const int red = LinesDrawn("Sprites/RedLine");
  const int green = LinesDrawn("Sprites/GreenLine");
  EXPECT_GT(red + green, 0) << "a full board of mostly S makes lines";
  ExpectResultPanel(world, "You", "Computer", red, green, ResultLine(red, green, "You", "Computer"));
  EXPECT_TRUE(world.Shown("GameOverCanvas/GameOverPanel/Bg/WinDisplay"));
  const int won = red > green ? 1 : 0;
  EXPECT_EQ(world.Prefs().GetInt("TotalWin"), winsBefore + won);
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/WinDisplay/TotalWInTxt"),
            std::to_string(winsBefore + won));

  world.Advance(1.1);
  world.Tap("GameOverCanvas/GameOverPanel/Bg/HomeButton");
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

}  // namespace
