/*
 * Checks how a match is entered from home, left through the quit pop-up and shaped by the
 * board-size and computer-level choices. The fixture installs a fake ad SDK before the launch and
 * then resets to home, so tests can tap home buttons at once and count the banners a pop-up asks
 * for. Results are read from the scene, from the static flags of PlayingController and
 * GameController, and from the preferences. Choices go through controller operations, and one test
 * launches the same world again to see what a stored value does at the next start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/ProfileImage.hpp"
#include "platform/ads/Ads.hpp"
#include "platform/ads/FakeAdSdk.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using game::PlayingController;

const std::string kSeats = "MainCanvas/PlayingScreenBg/SafeArea/";

// A returning player at home, with an ad stand-in the test can read.
class MatchEntryTest : public ::testing::Test {
 protected:
  // The hook installs the fake before the game starts, so ad requests made during the launch reach
  // it too. The fixture shares ownership of it and can read it afterwards.
  void SetUp() override {
    world.beforeLaunch = [this] {
      ads = std::make_shared<platform::ads::FakeAdSdk>();
      platform::ads::Ads::Install(ads);
    };
    world.LaunchToFirstScreen();
    world.Call("GameController.ResetToHome");
  }

  // A missing grid counts as 0 cells, so a board that was cleared and one that does not exist look
  // the same to the tests.
  std::size_t Cells() { return game::RectGrid::inst ? game::RectGrid::inst->cells().Size() : 0; }
  // The holder is a path below kSeats, such as "RedDisplay/PlayerOneImage". The result is the
  // picture's resource path, not the sprite on screen.
  std::string SeatPicture(const std::string& holder) {
    return world.Find(kSeats + holder + "/Image")->GetComponent<game::ProfileImage>()->profileImgPath;
  }
  // Centre banners are told apart by their 250 by 250 size. Destroyed banners stay in the fake's
  // list, so this counts requests rather than banners on screen.
  int CentreBanners() const {
    int count = 0;
    for (const auto& banner : ads->Banners())
      if (banner->Size() == platform::ads::AdSize{250, 250}) ++count;
    return count;
  }

  GameWorld world;
  std::shared_ptr<platform::ads::FakeAdSdk> ads;
};

// One row for each home button: the scene name of the button, the two seat names expected and
// whether the computer plays the second seat.
struct ModeCase {
  const char* name;
  const char* button;
  const char* firstSeat;
  const char* secondSeat;
  bool computer;
};
// GoogleTest finds this by overload and uses it in failure messages, which would otherwise show
// the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeEntryTest : public MatchEntryTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeEntryTest, HomeButtonStartsASevenBySevenMatchWithTheSeatsOfItsMode) {
  const ModeCase& c = GetParam();
  world.Tap(std::string("MainCanvas/HomePanel/SafeArea/") + c.button);
  EXPECT_FALSE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/PlayingScreenBg"));
  EXPECT_TRUE(world.Shown("SelectionBox"));
  EXPECT_TRUE(world.Shown("Board"));
  // 7 x 7 = 49 cells, the size used when nothing has been picked.
  EXPECT_EQ(Cells(), 49u);
  EXPECT_EQ(PlayingController::isComputer, c.computer);
  EXPECT_EQ(PlayingController::isLocalPlayer, !c.computer);
  EXPECT_FALSE(PlayingController::isOnlinePlayer);
  EXPECT_TRUE(PlayingController::isMyTurn);
  EXPECT_FALSE(PlayingController::isGameOver);
  EXPECT_EQ(world.TextOf(kSeats + "RedDisplay/PlayerOneName"), c.firstSeat);
  EXPECT_EQ(world.TextOf(kSeats + "GreenDisplay/PlayerTwoName"), c.secondSeat);
  EXPECT_EQ(SeatPicture("RedDisplay/PlayerOneImage"), "User_avatar/" + game::PlayerData::ppID);
  const std::string avatar = SeatPicture("GreenDisplay/PlayerTwoImage");
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  // It is an assertion because the next line cuts off exactly those 12 characters:
  // "User_avatar/17" leaves "17", which becomes 17. Without the prefix, stoi could throw.
  ASSERT_EQ(avatar.rfind("User_avatar/", 0), 0u) << avatar;
  const int number = std::stoi(avatar.substr(12));
  EXPECT_GE(number, 1);
  EXPECT_LE(number, 30);
}

// The last argument turns the row's name into the test's name suffix, so names must be unique and
// made of characters GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Modes, ModeEntryTest,
                         ::testing::Values(ModeCase{"Computer", "CompButton", "You", "Computer", true},
                                           ModeCase{"TwoPlayers", "TwoPlayerButton", "Player 1", "Player 2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchEntryTest, SecondSeatAvatarIsDrawnUniformlyFromAllThirty) {
  std::set<std::string> seen;
  // With 30 equally likely avatars, one given avatar is missed in 400 draws with a chance of
  // (29/30)^400, about 1 in 800,000. Missing any of the 30 is therefore about 1 in 25,000; far
  // fewer draws would make the test fail at random.
  for (int i = 0; i < 400; ++i) {
    world.Call("GameController.SetProfileImageOfflinePlayingScreen");
    seen.insert(SeatPicture("GreenDisplay/PlayerTwoImage"));
  }
  EXPECT_EQ(seen.size(), 30u);
  // The two ends of the range are checked by name, since a range shifted by one, such as 0 to 29,
  // would also give 30 different avatars.
  EXPECT_TRUE(seen.count("User_avatar/1"));
  EXPECT_TRUE(seen.count("User_avatar/30"));
}

TEST_F(MatchEntryTest, HomeDuringAMatchAsksAndExitGameGoesBackToIt) {
  world.Tap("MainCanvas/HomePanel/SafeArea/TwoPlayerButton");
  // A move takes two taps: first the letter, then the cell.
  world.Tap("#S_Selector");
  world.Tap("Cell[0,0]");
  ASSERT_EQ(world.Find("Cell[0,0]")->Tag(), "PlayerOne");

  world.Tap(kSeats + "HomeButton");
  EXPECT_TRUE(world.Shown("GameOverCanvas/QuitPopUp"));
  EXPECT_EQ(CentreBanners(), 1);
  world.Tap("GameOverCanvas/QuitPopUp/Bg/NoButton");
  EXPECT_FALSE(world.Shown("GameOverCanvas/QuitPopUp"));
  EXPECT_FALSE(game::GameController::isMiddleBannerVisible);
  // The flag and the banner are checked separately, because clearing the flag alone would leave
  // the ad on screen.
  EXPECT_TRUE(ads->Banners().back()->IsDestroyed());
  EXPECT_EQ(world.Find("Cell[0,0]")->Tag(), "PlayerOne") << "the match goes on";
  // The turn passed to the second player with the move above, and opening and closing the pop-up
  // must not change it.
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerTwo");
  EXPECT_EQ(world.Find("Cell[5,5]")->Tag(), "EmptyCell") << "the pop-up's buttons lie off the board";
}

TEST_F(MatchEntryTest, ContinueGameAbandonsTheMatchForAFreshHome) {
  world.Tap("MainCanvas/HomePanel/SafeArea/CompButton");
  world.Tap("#S_Selector");
  world.Tap("Cell[3,3]");  // the computer's pause of 1.0 to 1.5 s begins
  world.Tap(kSeats + "HomeButton");
  world.Tap("GameOverCanvas/QuitPopUp/Bg/YesButton");

  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/PlayingScreenBg"));
  EXPECT_FALSE(world.Shown("GameOverCanvas/QuitPopUp"));
  EXPECT_FALSE(world.Shown("SelectionBox"));
  EXPECT_TRUE(world.Shown("Board"));
  EXPECT_EQ(Cells(), 0u) << "the board is cleared: the match cannot be resumed";
  EXPECT_EQ(PlayingController::currentPlayer, "");
  EXPECT_FALSE(PlayingController::isGameOver);
  EXPECT_FALSE(game::GameController::isMiddleBannerVisible);
  // Two seconds is longer than the computer's longest pause of 1.5 s, so a pending move that had
  // survived would have been made by now.
  world.Advance(2);
  EXPECT_EQ(Cells(), 0u) << "the computer's pending move places nothing";
  EXPECT_FALSE(world.Shown("GameOverCanvas/GameOverPanel"));

  // A new match starts from scratch.
  world.Tap("MainCanvas/HomePanel/SafeArea/TwoPlayerButton");
  // The cleared board is built anew, and the score and turn below show that nothing of the
  // abandoned match carries over.
  EXPECT_EQ(Cells(), 49u);
  EXPECT_EQ(world.TextOf(kSeats + "RedDisplay/PlayerOneScore"), "0");
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
}

TEST_F(MatchEntryTest, ABoardSizePickIsHighlightedClosesThePanelAndSizesTheNextMatch) {
  world.Tap("MainCanvas/HomePanel/SafeArea/BoardSizeButton");
  ASSERT_TRUE(world.Shown("MainCanvas/BoardSizePanel"));
  EXPECT_EQ(world.Shell().bSize, 7) << "7 x 7 until the user picks";
  EXPECT_TRUE(world.Shown("MainCanvas/BoardSizePanel/Bg/Size7/Selected"));
  world.Tap("MainCanvas/BoardSizePanel/Bg/Size9");
  EXPECT_EQ(world.Shell().bSize, 9);
  EXPECT_FALSE(world.Shown("MainCanvas/BoardSizePanel"));
  // The panel itself is closed at this point, so Shown can be true for an object below a hidden
  // panel. A check on a child says nothing about its panel.
  EXPECT_TRUE(world.Shown("MainCanvas/BoardSizePanel/Bg/Size9/Selected"));
  EXPECT_FALSE(world.Shown("MainCanvas/BoardSizePanel/Bg/Size7/Selected"));
  world.Advance(1.1);
  world.Tap("MainCanvas/HomePanel/SafeArea/CompButton");
  // 9 x 9 = 81 cells, so the pick reached the board and not just the highlight.
  EXPECT_EQ(Cells(), 81u);
}

// A size or level the panel does not offer changes nothing: not the pick, not the store, not the
// panel; a stored value the panel does not offer is ignored at the next start.
TEST_F(MatchEntryTest, AChoiceThePanelDoesNotOfferIsDropped) {
  // The panel stays open through the loop, so a rejected choice that closed it would be noticed.
  world.Tap("MainCanvas/HomePanel/SafeArea/BoardSizeButton");
  // Covers numbers that are not offered, text that is not a number, and level names that do not
  // match. No row changes anything, so each pass can expect the same starting state.
  const struct {
    const char* operation;
    const char* argument;
  } offers[] = {{"GameController.ChangeBoardSize", "6"},
                {"GameController.ChangeBoardSize", "15"},
                {"GameController.ChangeBoardSize", "nine"},
                {"GameController.ChangeComputerLevel", "Expert"},
                {"GameController.ChangeComputerLevel", "hard"}};
  for (const auto& offer : offers) {
    SCOPED_TRACE(std::string(offer.operation) + " " + offer.argument);
    world.Call(offer.operation, offer.argument);
    EXPECT_EQ(world.Shell().bSize, 7);
    EXPECT_EQ(world.Shell().computerLevel, rules::ComputerLevel::Normal);
    EXPECT_TRUE(world.Shown("MainCanvas/BoardSizePanel"));
    EXPECT_TRUE(world.Shown("MainCanvas/BoardSizePanel/Bg/Size7/Selected"));
    // Checking for the key, not its value, tells an untouched store from one where the default was
    // written back.
    EXPECT_FALSE(world.Prefs().HasKey("BoardSize"));
    EXPECT_FALSE(world.Prefs().HasKey("ComputerLevel"));
  }

  // Written straight to the store, past the checks in the operations, so rejecting these values
  // falls to the code that reads them at the next launch.
  world.Prefs().SetInt("BoardSize", 100);
  world.Prefs().SetString("ComputerLevel", "Expert");
  world.LaunchToFirstScreen();
  EXPECT_EQ(world.Shell().bSize, 7);
  EXPECT_EQ(world.Shell().computerLevel, rules::ComputerLevel::Normal);
}

}  // namespace
