#include <gtest/gtest.h>

#include <string>

#include "../shell/GameWorld.hpp"
#include "game/board/PlayingController.hpp"

namespace {

using gametest::GameWorld;
using game::PlayingController;

// The result line the panel must show for the final points.
std::string ExpectedResult(const std::string& first, const std::string& second) {
  if (PlayingController::playerOneSOS > PlayingController::PlayerTwoSOS) return first + " Win!!!";
  if (PlayingController::PlayerTwoSOS > PlayingController::playerOneSOS) return second + " Win!!!";
  return "Match Draw...";
}

void ExpectResultPanel(GameWorld& world, const std::string& first, const std::string& second) {
  EXPECT_TRUE(world.Shown("GameOverCanvas/GameOverPanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/PlayingScreenBg"));
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/WinText"), ExpectedResult(first, second));
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/RedSOSLabel"), first);
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/GreenSOSLabel"), second);
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/RedSOSTxt"), std::to_string(PlayingController::playerOneSOS));
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/GreenSOSTxt"),
            std::to_string(PlayingController::PlayerTwoSOS));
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
  EXPECT_GT(PlayingController::playerOneSOS + PlayingController::PlayerTwoSOS, 0) << "the pattern makes lines";
  world.Advance(2.9);
  EXPECT_FALSE(world.Shown("GameOverCanvas/GameOverPanel")) << "the result waits 3 s";
  world.Advance(0.2);
  ExpectResultPanel(world, "Player 1", "Player 2");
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
  ExpectResultPanel(world, "You", "Computer");
  EXPECT_TRUE(world.Shown("GameOverCanvas/GameOverPanel/Bg/WinDisplay"));
  const int won = PlayingController::playerOneSOS > PlayingController::PlayerTwoSOS ? 1 : 0;
  EXPECT_EQ(world.Prefs().GetInt("TotalWin"), winsBefore + won);
  EXPECT_EQ(world.TextOf("GameOverCanvas/GameOverPanel/Bg/WinDisplay/TotalWInTxt"),
            std::to_string(winsBefore + won));

  world.Advance(1.1);
  world.Tap("GameOverCanvas/GameOverPanel/Bg/HomeButton");
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

}  // namespace
