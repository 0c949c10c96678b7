/*
 * Starts the whole game in a GameWorld and checks what the shell has set up: its references to the
 * screens, the panels it hides, the launch timers and the choice between a stored profile and a
 * new guest. The fixture only calls Launch, so its tests move time on themselves and can look at
 * the state before the first frame. The tests further down build their own world, because they
 * need a second run on the same device or preferences written between the launch and the decision.
 * Preferences carry a profile from one run to the next, and PlayerData and the home panel's texts
 * show what a run made of it.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/ui/SafeAreaFitter.hpp"
#include "game/present/AdManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;

class StartUpTest : public ::testing::Test {
 protected:
  // Launches without advancing time, so the tests on the launch screen can count their seconds
  // from here.
  void SetUp() override { world.Launch(); }
  GameWorld world;
};

TEST_F(StartUpTest, RegistryHoldsEveryScreenOfTheScene) {
  game::GameController& shell = world.Shell();
  // Each pair holds the address of a shell field and the scene path it must refer to. A path
  // ending in SafeArea means that the field refers to the inner child and not to the named panel
  // around it.
  const std::vector<std::pair<const engine::Ref<engine::GameObject>*, std::string>> expected = {
      {&shell.mainCanvas, "MainCanvas"},
      {&shell.loginCanvas, "LoginCanvas"},
      {&shell.gameoverCanvas, "GameOverCanvas"},
      {&shell.internetConCanvas, "InternetConnectionCanvas"},
      {&shell.MMstartAfterCanvas, "MMStartAfter"},
      {&shell.maintenanceCanvas, "MaintenanceCanvas"},
      {&shell.dailyBonusCanvas, "DailyBonusCanvas"},
      {&shell.leaderboardCanvas, "LeaderboardCanvas"},
      {&shell.launchCanvas, "LaunchCanvas"},
      {&shell.preloaderCanvas, "PreloaderCanvas"},
      {&shell.loginPanel, "LoginCanvas/LoginPanel"},
      {&shell.profileEditPanel, "LoginCanvas/ProfileEditPanel/SafeArea"},
      {&shell.homePanel, "MainCanvas/HomePanel/SafeArea"},
      {&shell.playingScreen, "MainCanvas/PlayingScreenBg/SafeArea"},
      {&shell.internetConPanel, "InternetConnectionCanvas/InternetConPanel"},
      {&shell.versionPanel, "MainCanvas/VersionPanel"},
      {&shell.SelectBoardSizePanel, "MainCanvas/BoardSizePanel"},
      {&shell.SelectPlayerColorPanel, "MainCanvas/ColorSelectionPanel"},
      {&shell.selectRoomPanel, "MainCanvas/SelectRoomPanel"},
      {&shell.matchDetailsPanel, "MainCanvas/MatchDetailsPanel"},
      {&shell.matchPanel, "MainCanvas/MatchDetailsPanel/MatchPanel"},
      {&shell.waitingPanel, "MainCanvas/MatchDetailsPanel/WaitingPanel"},
      {&shell.multiplayerPlayingScreen, "MainCanvas/MultiplayerPlayingScreenBg/SafeArea"},
      {&shell.notEnoughWingsPanel, "MainCanvas/NotEnoughWingsPanel"},
      {&shell.lbPanel, "LeaderboardCanvas/LBPanel/SafeArea"},
      {&shell.connectingPanel, "MainCanvas/ConnectingPanel/SafeArea"},
      {&shell.rewardAdPanel, "MainCanvas/RewardAdPanel"},
      {&shell.iOSSharePanel, "MainCanvas/iOSSharePanel"},
      {&shell.preloaderPanel, "PreloaderCanvas/PreloaderPanel"},
      {&shell.rewardVideoObj, "MainCanvas/HomePanel/SafeArea/RewardVideo"},
      {&shell.rewardAdObj, "MainCanvas/HomePanel/SafeArea/RewardVideo/RewardWingsAmt/TimeText"},
      {&shell.quitPopUp, "GameOverCanvas/QuitPopUp"},
      {&shell.moreGamePanel, "GameOverCanvas/MoreGamePanel"},
      {&shell.gameoverPanel, "GameOverCanvas/GameOverPanel"},
      {&shell.popUP, "GameOverCanvas/PopUp"},
      {&shell.quitGamePanel, "GameOverCanvas/QuitGamePanel"},
      {&shell.multiplayerGameOverPanel, "GameOverCanvas/MultiplayerGameOverPanel"},
      {&shell.multiplayerQuitGamePanel, "GameOverCanvas/MultiplayerQuitGamePanel"},
      {&shell.userProfilePanel, "GameOverCanvas/UserProfilePanel"},
      {&shell.rateUsPanel, "MainCanvas/RateUsPanel"},
  };
  for (const auto& [field, path] : expected) {
    SCOPED_TRACE(path);
    // An unset reference ends the test here, while a wrong one on the next line lets the loop go
    // on to the other fields. The objects themselves are compared and not their names, because
    // several of the targets are called SafeArea.
    ASSERT_TRUE(*field);
    EXPECT_EQ(field->Get(), world.Engine().GetScene().FindPath(path));
  }
  EXPECT_TRUE(shell.adManagerIns);
  EXPECT_EQ(shell.btn.size(), 4u);
}

// These fields refer to a SafeArea child, so showing or hiding one has to act on the screen around
// it. ScreenOf gives that outer object; Show and Hide must switch it and leave the child's own
// active flag alone.
TEST_F(StartUpTest, SafeAreaEntriesShowAndHideTheirNamedPanelWithAFitterEach) {
  game::GameController& shell = world.Shell();
  const std::vector<std::pair<const engine::Ref<engine::GameObject>*, std::string>> entries = {
      {&shell.profileEditPanel, "ProfileEditPanel"},   {&shell.homePanel, "HomePanel"},
      {&shell.playingScreen, "PlayingScreenBg"},       {&shell.multiplayerPlayingScreen, "MultiplayerPlayingScreenBg"},
      {&shell.lbPanel, "LBPanel"},                     {&shell.connectingPanel, "ConnectingPanel"},
  };
  for (const auto& [field, panel] : entries) {
    SCOPED_TRACE(panel);
    EXPECT_NE((*field)->GetComponent<engine::SafeAreaFitter>(), nullptr);
    ASSERT_EQ(game::GameController::ScreenOf(*field)->Name(), panel);
    // Show comes before Hide so that Hide has something to change, whatever state the scene left
    // the panel in.
    game::GameController::Show(*field);
    EXPECT_TRUE(game::GameController::ScreenOf(*field)->ActiveSelf());
    game::GameController::Hide(*field);
    EXPECT_FALSE(game::GameController::ScreenOf(*field)->ActiveSelf());
    EXPECT_TRUE((*field)->ActiveSelf()) << "the SafeArea child itself stays as it is";
  }
}

TEST_F(StartUpTest, CreationHidesRewardVideoAndConnectingPanelAndKeepsTheScreenAwake) {
  // The scene file shows both; the shell hides them at creation, before any frame or server reply.
  EXPECT_FALSE(world.Shown("MainCanvas/HomePanel/SafeArea/RewardVideo"));
  // The shell's connectingPanel field refers to the SafeArea inside, so the path here names the
  // outer panel, which is the one that hiding switches off.
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));
  EXPECT_FALSE(world.Device().screenSleepAllowed);
}

TEST_F(StartUpTest, LaunchScreenShowsForThreeSecondsThenClosesWithTheNoInternetPanel) {
  // The panel is opened by hand so that the last check cannot pass merely because it was never
  // shown.
  world.Find("InternetConnectionCanvas/InternetConPanel")->SetActive(true);
  world.Step();
  EXPECT_TRUE(world.Shown("LaunchCanvas"));
  // 2.9 seconds stay just short of three, and the further 0.15 bring the total past 3.05, so
  // neither check depends on the exact frame in which the screen closes.
  world.Advance(2.9);
  EXPECT_TRUE(world.Shown("LaunchCanvas"));
  world.Advance(0.15);
  EXPECT_FALSE(world.Shown("LaunchCanvas"));
  EXPECT_FALSE(world.Shown("InternetConnectionCanvas/InternetConPanel"));
}

TEST_F(StartUpTest, LaunchTextTurnsToLoadingAfterTenSeconds) {
  world.Step();
  EXPECT_EQ(world.TextOf("LaunchCanvas/Panel/ConnectingText"), "Connecting ...");
  // The change is bracketed: after 9.9 seconds the first text still stands, and after 10.1 the
  // second one does.
  world.Advance(9.9);
  EXPECT_EQ(world.TextOf("LaunchCanvas/Panel/ConnectingText"), "Connecting ...");
  world.Advance(0.2);
  EXPECT_EQ(world.TextOf("LaunchCanvas/Panel/ConnectingText"), "Loading Game Data ...");
}

TEST_F(StartUpTest, SecondShellDestroysItselfAndTheFirstStaysRegistered) {
  game::GameController* first = &world.Shell();
  engine::Scene& scene = world.Engine().GetScene();
  // Copying the whole object puts a second GameController into the same scene, which the shell has
  // to sort out by itself.
  engine::GameObject* copy = scene.Instantiate(*world.Find("GameController"));
  ASSERT_NE(copy, nullptr);
  // A frame passes before the count, so that the copy has had its chance to start and to be
  // removed.
  world.Step();
  EXPECT_EQ(game::GameController::gcInstance.Get(), first);
  EXPECT_EQ(scene.FindObjectsOfType<game::GameController>(true).size(), 1u);
}

// ---- first start versus returning start ----

TEST(FirstAndReturningStartTest, CleanDeviceGetsAStoredGuestAndTheLoginScreen) {
  GameWorld world;
  world.LaunchToFirstScreen();
  EXPECT_TRUE(world.Shown("LoginCanvas/LoginPanel"));
  // The home panel is shown together with the login panel, so it does not tell a first start from
  // a returning one; only the login panel does.
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("LoginCanvas/ProfileEditPanel"));
  EXPECT_FALSE(world.Shown("LaunchCanvas"));
  engine::PrefStore& prefs = world.Prefs();
  EXPECT_EQ(prefs.GetString("userlogintype"), "Guest");
  // The number runs from 10000 to 99999, since its first digit may not be 0. regex_match has to
  // cover the whole string, so a sixth digit would fail as well.
  EXPECT_TRUE(std::regex_match(prefs.GetString("username"), std::regex("Guest-[1-9][0-9]{4}")));
  // The picture is stored as text; stoi throws when it does not start with a number, which fails
  // the test too.
  const int avatar = std::stoi(prefs.GetString("userprofilepic"));
  EXPECT_GE(avatar, 1);
  EXPECT_LE(avatar, 30);
  EXPECT_EQ(prefs.GetString("usercoins"), "5000");
  EXPECT_EQ(prefs.GetString("isFirstTime"), "False");
  EXPECT_EQ(world.TextOf("MainCanvas/HomePanel/SafeArea/UseName"), prefs.GetString("username"));
  EXPECT_EQ(world.TextOf("MainCanvas/HomePanel/SafeArea/UserCoins"), "5000");
}

TEST(FirstAndReturningStartTest, SecondRunOnTheSameDeviceGoesHomeWithTheStoredProfile) {
  GameWorld world;
  world.LaunchToFirstScreen();
  // The guest's name and picture cannot be known in advance, so copies from the first run are the
  // only thing the second run can be compared with.
  const std::string name = world.Prefs().GetString("username");
  const std::string picture = world.Prefs().GetString("userprofilepic");

  // Launching the same world again keeps the device's preferences, whereas a new GameWorld would
  // begin with a clean device.
  world.LaunchToFirstScreen();
  EXPECT_FALSE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_EQ(world.Prefs().GetString("username"), name) << "no new guest replaces the stored one";
  EXPECT_EQ(game::PlayerData::userName, name);
  EXPECT_EQ(game::PlayerData::ppID, picture);
  EXPECT_EQ(game::PlayerData::ultType, "Guest");
  EXPECT_EQ(world.TextOf("MainCanvas/HomePanel/SafeArea/UseName"), name);
  EXPECT_EQ(world.TextOf("MainCanvas/HomePanel/SafeArea/UserCoins"), "5000");
}

// One stored state and the start it must lead to. The two expectations are not opposites: with a
// login type the shell does not know, both are false.
struct StoredProfileCase {
  const char* name;
  // When false, the test does not write isFirstTime, and the start counts as a first one even
  // though a full profile is stored.
  bool firstTimeKey;
  const char* loginType;
  bool expectLogin;    // a new guest and the login screen
  bool expectRestore;  // PlayerData takes the stored values
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of the bytes of the struct.
void PrintTo(const StoredProfileCase& c, std::ostream* os) { *os << c.name; }

class StoredProfileTest : public ::testing::TestWithParam<StoredProfileCase> {};

TEST_P(StoredProfileTest, StartUpDecidesBetweenRestoreAndNewGuest) {
  const StoredProfileCase& c = GetParam();
  GameWorld world;
  world.Launch();
  engine::PrefStore& prefs = world.Prefs();
  // The profile is written after Launch and before time moves on, so it is in place when the shell
  // decides.
  if (c.firstTimeKey) prefs.SetString("isFirstTime", "False");
  prefs.SetString("userlogintype", c.loginType);
  prefs.SetString("username", "Stored Name");
  prefs.SetString("userprofilepic", "12");
  prefs.SetString("usercoins", "777");
  // 3.2 seconds take the start past the launch screen, and by then the decision has been made.
  world.Advance(3.2);

  EXPECT_EQ(world.Shown("LoginCanvas/LoginPanel"), c.expectLogin);
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  if (c.expectLogin) {
    EXPECT_EQ(prefs.GetString("userlogintype"), "Guest");
    EXPECT_NE(prefs.GetString("username"), "Stored Name");
  }
  if (c.expectRestore) {
    EXPECT_EQ(game::PlayerData::userName, "Stored Name");
    EXPECT_EQ(game::PlayerData::myCoins, "777");
    EXPECT_EQ(world.TextOf("MainCanvas/HomePanel/SafeArea/UseName"), "Stored Name");
  }
  // For the row with both flags false, the preferences still hold the stored name while PlayerData
  // has none. PlayerData is not tied to a world, so when the cases share a process the name from
  // an earlier row must have been cleared for this to hold.
  if (!c.expectLogin && !c.expectRestore) {
    EXPECT_EQ(game::PlayerData::userName, "") << "an unknown login type restores nothing";
    EXPECT_EQ(prefs.GetString("username"), "Stored Name") << "and replaces nothing";
  }
}

// The first row is a complete guest profile, and the others each change one input of it: the login
// type, or the missing isFirstTime key. The lambda makes the row's name part of the test's name,
// so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredProfileTest,
    ::testing::Values(StoredProfileCase{"Guest", true, "Guest", false, true},
                      StoredProfileCase{"Social", true, "FB", false, true},
                      StoredProfileCase{"EmptyLoginType", true, "", true, false},
                      StoredProfileCase{"NoFirstTimeKey", false, "Guest", true, false},
                      StoredProfileCase{"UnknownLoginType", true, "Apple", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
