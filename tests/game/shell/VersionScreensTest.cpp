/*
 * Checks the shell's screens for updates, maintenance and a lost connection, together with the
 * functions that write their remaining time. The format tests call those functions directly, while
 * the others open a screen in a started GameWorld and read its texts from the scene. Countdowns
 * move only when a test advances time, so each expected text follows from the start value, the
 * second taken off at opening and the seconds advanced.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/net/NetworkManager.hpp"
#include "game/shell/GameController.hpp"
#include "game/shell/ShellSettings.hpp"
#include "game/shell/TimeSpanText.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;

const std::string kVersion = "MainCanvas/VersionPanel";
const std::string kNoticeText = "MMStartAfter/Panel/Text";
const std::string kMaintenanceText = "MaintenanceCanvas/Panel/Text";

class VersionScreensTest : public ::testing::Test {
 protected:
  // Starting past the launch screen keeps its close, which also hides the no-internet panel, out
  // of these tests.
  void SetUp() override { world.LaunchToFirstScreen(); }
  GameWorld world;
};

TEST(TimeSpanTextTest, HoursMinutesSecondsWithDaysInFront) {
  struct Case {
    long long seconds;
    const char* text;
  };
  // Days appear with a dot only from a full day on: 86399 is 23:59:59 and one second more is
  // 1.00:00:00. 90061 is 86400 + 3600 + 60 + 1, hence 1.01:01:01. A negative time gets a single
  // minus in front of the whole.
  const Case cases[] = {{0, "00:00:00"},        {59, "00:00:59"},           {299, "00:04:59"},
                        {3600, "01:00:00"},     {86399, "23:59:59"},        {86400, "1.00:00:00"},
                        {90061, "1.01:01:01"},  {90060, "1.01:01:00"},      {10 * 86400 + 5, "10.00:00:05"},
                        {-61, "-00:01:01"}};
  for (const auto& c : cases) EXPECT_EQ(game::TimeSpanText(c.seconds), c.text) << c.seconds;
}

TEST_F(VersionScreensTest, PromptShowsBothButtonsForAdvisedAndForcedUpdates) {
  struct Case {
    bool fu;
    bool upv;
  };
  // The world is launched again in each round, so each pair of flags meets a freshly started
  // shell.
  for (const Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
    world.Launch();
    world.Advance(3.2);
    // Both buttons are switched off first, so that finding them shown proves that
    // VersionCanvasOpen turned them on.
    world.Find(kVersion + "/BgImage/UpdateNow")->SetActive(false);
    world.Find(kVersion + "/BgImage/UpdateLatter")->SetActive(false);
    world.Shell().VersionCanvasOpen(c.fu, c.upv);
    EXPECT_TRUE(world.Shown(kVersion));
    EXPECT_TRUE(world.Shown(kVersion + "/BgImage/UpdateNow")) << c.fu << c.upv;
    EXPECT_TRUE(world.Shown(kVersion + "/BgImage/UpdateLatter")) << c.fu << c.upv;
    EXPECT_EQ(world.TextOf(kVersion + "/BgImage/Content"), "- Update game to improve your experience!");
    // isFUTrue follows the first argument alone: with false and true it stays false although the
    // prompt is open.
    EXPECT_EQ(world.Shell().isFUTrue, c.fu);
  }
}

TEST_F(VersionScreensTest, UpdateNowOpensTheStorePageAndLaterHidesThePrompt) {
  // The id is set after the launch, so the address can only be right if it is put together from
  // the device's current id.
  world.Device().applicationId = "com.example.sos";
  world.Find("LoginCanvas")->SetActive(false);  // as after sign-in: the prompt is the top screen
  world.Shell().VersionCanvasOpen(false, true);
  world.Step();
  world.Tap(kVersion + "/BgImage/UpdateNow");
  ASSERT_EQ(world.Device().openedUrls.size(), 1u);
  EXPECT_EQ(world.Device().openedUrls[0], std::string(game::ShellSettings::kAndroidStorePrefix) + "com.example.sos");
  EXPECT_TRUE(world.Shown(kVersion)) << "the prompt stays open";

  world.Tap(kVersion + "/BgImage/UpdateLatter");
  EXPECT_FALSE(world.Shown(kVersion));
  EXPECT_FALSE(world.Shell().isFUTrue);
}

TEST_F(VersionScreensTest, NoticeCountsDownOnceASecondAndStopsAtZero) {
  // One second is taken off before the first text is written: 3 shows 00:00:02 at once, then 01
  // and 00 after one and two seconds.
  world.Shell().DisplayMMMessage(3, "Maintenance in ");
  EXPECT_TRUE(world.Shown("MMStartAfter"));
  EXPECT_EQ(world.TextOf(kNoticeText), "Maintenance in 00:00:02");
  world.Advance(1.0);
  EXPECT_EQ(world.TextOf(kNoticeText), "Maintenance in 00:00:01");
  world.Advance(1.0);
  EXPECT_EQ(world.TextOf(kNoticeText), "Maintenance in 00:00:00");
  // Five seconds more would bring out a negative time if the countdown ran on past zero.
  world.Advance(5.0);
  EXPECT_EQ(world.TextOf(kNoticeText), "Maintenance in 00:00:00");
  EXPECT_TRUE(world.Shown("MMStartAfter")) << "the notice stays when its countdown ends";

  world.Tap("MMStartAfter/Panel/Bg/CloseButton");
  EXPECT_FALSE(world.Shown("MMStartAfter"));
}

TEST_F(VersionScreensTest, MaintenanceScreenShowsTheDayForm) {
  world.Shell().MMScreenOpen(90061, "Back in ");
  EXPECT_TRUE(world.Shown("MaintenanceCanvas"));
  // 90061 less the first second is 90060, or 1.01:01:00; a second later 90059 borrows from the
  // minutes and reads 1.01:00:59.
  EXPECT_EQ(world.TextOf(kMaintenanceText), "Back in 1.01:01:00");
  world.Advance(1.0);
  EXPECT_EQ(world.TextOf(kMaintenanceText), "Back in 1.01:00:59");
}

// A maintenance with no time left is over: the screen does not stay, its scene text untouched.
TEST_F(VersionScreensTest, AMaintenanceScreenWithoutTimeLeftEndsAtOnce) {
  const std::string sceneText = world.TextOf(kMaintenanceText);
  for (int t : {0, -5}) {
    world.Shell().MMScreenOpen(t, "Back in ");
    // The screen gets one frame to close, so the test does not ask for it to be gone when
    // MMScreenOpen returns.
    world.Step();
    EXPECT_FALSE(world.Shown("MaintenanceCanvas")) << t;
    EXPECT_EQ(world.TextOf(kMaintenanceText), sceneText) << t;
  }
}

// One separator between the message and the time: the message's own trailing space, else one put in.
TEST(CountdownTextTest, OneSeparatorBetweenMessageAndTime) {
  struct Case {
    const char* message;
    const char* text;
  };
  // A tab and a no-break space count as the message's own space, and an empty message gets no
  // separator at all. 59 is written as 00:00:59, so the second taken off at opening is not this
  // function's doing.
  const Case cases[] = {{"Server under maintenance", "Server under maintenance 00:00:59"},
                        {"Back in ", "Back in 00:00:59"},
                        {"Ends in:\t", "Ends in:\t00:00:59"},
                        {"Ends in\u00A0", "Ends in\u00A000:00:59"},
                        {"", "00:00:59"}};
  for (const auto& c : cases) EXPECT_EQ(game::CountdownText(c.message, 59), c.text) << c.message;
}

TEST_F(VersionScreensTest, TwoNoticesRunTwoCountdownsOnTheSameText) {
  world.Shell().DisplayMMMessage(300, "A ");
  // The second call does not end the first countdown. One second later the first stands at 300 - 2
  // = 298, or 00:04:58, and the second at 10 - 2 = 8.
  world.Shell().DisplayMMMessage(10, "B ");
  EXPECT_EQ(world.TextOf(kNoticeText), "B 00:00:09");
  world.Advance(1.0);
  // Both write every second; the later-started one writes last.
  const std::string text = world.TextOf(kNoticeText);
  EXPECT_TRUE(text == "B 00:00:08" || text == "A 00:04:58") << text;
  // Eleven seconds in all outlast the shorter countdown, so only the first one still writes.
  world.Advance(10.0);
  EXPECT_EQ(world.TextOf(kNoticeText).substr(0, 2), "A ") << "the longer countdown goes on alone";
}

TEST_F(VersionScreensTest, NoInternetPanelCloseStopsTheWatchAndStopInternetCheckOnlyStopsIt) {
  game::NetworkManager* network = game::NetworkManager::instance.Get();
  ASSERT_NE(network, nullptr);
  world.Find("LoginCanvas")->SetActive(false);
  const std::string panel = "InternetConnectionCanvas/InternetConPanel";

  network->StartCheckInternetConnection();
  game::GameController::Show(world.Shell().internetConPanel);
  world.Call("GameController.StopInternetCheck");
  EXPECT_FALSE(network->IsWatching());
  EXPECT_TRUE(world.Shown(panel)) << "the panel is not touched";

  // The watch was stopped above and has to run again, or the check after the close button would
  // prove nothing.
  network->StartCheckInternetConnection();
  world.Tap(panel + "/Bg/CloseButton");
  EXPECT_FALSE(world.Shown(panel));
  EXPECT_FALSE(network->IsWatching());
}

}  // namespace
