/*
 * Checks the ways around the game's shell: the back key and quit confirmation, closing panels, the
 * settings fan, links to outside pages, sharing, and the rate-or-share offer. Tests start on the
 * login screen and call ResetToHome where they need the home screen. Outside effects such as
 * opened addresses, shares and a quit request are recorded by the simulated device, while ad
 * requests land in a fake SDK installed before the launch. The static flags of GameController are
 * shared by all of it, and the offer test sets its flag back by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/ui/Toggle.hpp"
#include "game/GameRandom.hpp"
#include "game/shell/ShellSettings.hpp"
#include "platform/ads/Ads.hpp"
#include "platform/ads/FakeAdSdk.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using game::GameController;

// The game at its first screen with an ad stand-in the test can read.
class NavigationTest : public ::testing::Test {
 protected:
  // The fake goes in through the hook that runs before the launch, so the bottom banner requested
  // by the game is found in its list later.
  void SetUp() override {
    world.beforeLaunch = [this] {
      ads = std::make_shared<platform::ads::FakeAdSdk>();
      platform::ads::Ads::Install(ads);
    };
    world.LaunchToFirstScreen();
  }

  // Counts requests, not visible banners: a destroyed banner stays in the list, so the number
  // grows with each new one and does not fall when one is dropped.
  int CentreBannerRequests() const {
    int count = 0;
    for (const auto& banner : ads->Banners())
      if (banner->Size() == platform::ads::AdSize{250, 250}) ++count;
    return count;
  }
  // Returns the first banner of the standard size, or null when none was requested. The fake keeps
  // ownership, so the pointer must not be held beyond it.
  const platform::ads::FakeAdSdk::FakeBanner* BottomBanner() const {
    for (const auto& banner : ads->Banners())
      if (banner->Size() == platform::ads::AdSize::Banner()) return banner.get();
    return nullptr;
  }

  GameWorld world;
  std::shared_ptr<platform::ads::FakeAdSdk> ads;
};

// ---- back key and quit confirmation ----

TEST_F(NavigationTest, BackKeyOpensTheQuitConfirmationWithOneCentreBanner) {
  world.Call("GameController.ResetToHome");
  world.BackKey();
  EXPECT_TRUE(world.Shown("GameOverCanvas/QuitGamePanel"));
  EXPECT_EQ(CentreBannerRequests(), 1);
  EXPECT_TRUE(GameController::isMiddleBannerVisible);

  world.BackKey();
  EXPECT_TRUE(world.Shown("GameOverCanvas/QuitGamePanel"));
  EXPECT_EQ(CentreBannerRequests(), 1) << "a second press while it shows requests nothing more";
}

TEST_F(NavigationTest, BackKeyWorksTheSameOnTheLoginScreenAndNeverClosesAPanel) {
  // No ResetToHome here: the login screen from the launch has to be the one below the
  // confirmation.
  ASSERT_TRUE(world.Shown("LoginCanvas/LoginPanel"));
  world.BackKey();
  EXPECT_TRUE(world.Shown("GameOverCanvas/QuitGamePanel"));
  EXPECT_TRUE(world.Shown("LoginCanvas/LoginPanel")) << "the screen below stays";
}

TEST_F(NavigationTest, StayInGameClosesTheConfirmationAndDropsTheCentreBanner) {
  world.Call("GameController.ResetToHome");
  world.BackKey();
  world.Tap("GameOverCanvas/QuitGamePanel/Bg/NoButton");
  EXPECT_FALSE(world.Shown("GameOverCanvas/QuitGamePanel"));
  EXPECT_FALSE(GameController::isMiddleBannerVisible);
  ASSERT_EQ(CentreBannerRequests(), 1);
  // The last banner in the list is the latest one requested, here the one the confirmation opened.
  EXPECT_TRUE(ads->Banners().back()->IsDestroyed());
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Device().quitRequested);

  world.BackKey();
  EXPECT_TRUE(world.Shown("GameOverCanvas/QuitGamePanel")) << "it opens again afterwards";
  // The destroyed first banner is still counted, so 2 means one new request rather than two
  // banners on screen.
  EXPECT_EQ(CentreBannerRequests(), 2);
}

TEST_F(NavigationTest, CloseGameQuitsTheApplication) {
  world.BackKey();
  world.Tap("GameOverCanvas/QuitGamePanel/Bg/YesButton");
  // The device records the request and the process goes on, which lets the checks below run after
  // the quit.
  EXPECT_TRUE(world.Device().quitRequested);
  EXPECT_FALSE(GameController::isMiddleBannerVisible);
  EXPECT_TRUE(ads->Banners().back()->IsDestroyed());
}

// ---- generic panel close ----

TEST_F(NavigationTest, ClosePanelOnTheColourPanelResetsTheChoiceAndRunsThePreloader) {
  world.Call("GameController.ResetToHome");
  world.Find("MainCanvas/ColorSelectionPanel")->SetActive(true);
  world.Tap("MainCanvas/ColorSelectionPanel/BG/ToggleGroup/Green");
  // Without this the check for Red further down would prove nothing, since Red is also the colour
  // the panel opens on.
  ASSERT_EQ(world.Shell().myClr, "Green");

  world.Tap("MainCanvas/ColorSelectionPanel/BG/CloseButton");
  EXPECT_FALSE(world.Shown("MainCanvas/ColorSelectionPanel"));
  EXPECT_EQ(world.Shell().myClr, "Red");
  EXPECT_TRUE(world.Find("MainCanvas/ColorSelectionPanel/BG/ToggleGroup/Red")->GetComponent<engine::Toggle>()->IsOn())
      << "the hidden panel's toggles follow the choice, so it reopens on Red";
  EXPECT_FALSE(world.Find("MainCanvas/ColorSelectionPanel/BG/ToggleGroup/Green")->GetComponent<engine::Toggle>()->IsOn());
  // Guards the next line, which would otherwise dereference null if no bottom banner had been
  // requested.
  ASSERT_NE(BottomBanner(), nullptr);
  EXPECT_TRUE(BottomBanner()->IsHidden());
  EXPECT_TRUE(world.Shown("PreloaderCanvas/PreloaderPanel"));
  // The two steps bracket the preloader's length: still there after 0.9 s, gone after 1.1 s, so it
  // lasts about one second.
  world.Advance(0.9);
  EXPECT_TRUE(world.Shown("PreloaderCanvas/PreloaderPanel"));
  world.Advance(0.2);
  EXPECT_FALSE(world.Shown("PreloaderCanvas/PreloaderPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel")) << "the home screen below stays";
}

TEST_F(NavigationTest, CloseConnectingPanelHidesIt) {
  world.Find("MainCanvas/ConnectingPanel")->SetActive(true);
  world.Call("GameController.CloseConnectingPanel");
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));
}

// ---- settings fan ----

TEST_F(NavigationTest, SettingsButtonFansTheButtonsOutAndBack) {
  world.Call("GameController.ResetToHome");
  const std::string fan = "MainCanvas/HomePanel/SafeArea/SettingFan/";
  for (const char* name : {"FBLikeButton", "TwitterButton", "SoundButton", "RateUsButton"})
    ASSERT_FALSE(world.Shown(fan + name));

  world.Tap("MainCanvas/HomePanel/SafeArea/SettingButton");
  // The flag flips and the buttons become active with the tap itself, before the movement has had
  // time to run.
  EXPECT_TRUE(GameController::isSetting);
  for (const auto& button : world.Shell().btn) EXPECT_TRUE(button->ActiveSelf()) << button->Name();
  // The buttons need to reach their places first, as the tap below goes to where the button is.
  world.Advance(2);
  // Out at their places, they take taps like any button.
  world.Tap(fan + "FBLikeButton");
  // Stops the test if the list is empty, before its first entry is read.
  ASSERT_EQ(world.Device().openedUrls.size(), 1u);
  EXPECT_EQ(world.Device().openedUrls[0], game::ShellSettings::kFacebookPage);

  world.Tap("MainCanvas/HomePanel/SafeArea/SettingButton");
  EXPECT_FALSE(GameController::isSetting);
  // On the way back the flag changes at once, but the buttons are checked for being inactive only
  // after the movement has had two seconds to finish.
  world.Advance(2);
  for (const auto& button : world.Shell().btn) EXPECT_FALSE(button->ActiveSelf()) << button->Name();
}

// ---- share, rate and more games ----

struct LinkCase {
  // The first three fields are literals: the test's name, the operation to call and its text
  // argument. The expected address is a std::string because some rows build it from a prefix and
  // the application's identifier.
  const char* name;
  const char* operation;
  const char* argument;
  std::string expectedUrl;  // empty: nothing opens
};
// Gives GoogleTest a readable name for the row in its failure messages.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

// Inherits the whole navigation fixture, so each row gets its own freshly launched game and an
// empty list of opened addresses.
class LinkTest : public NavigationTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, OperationOpensItsConfiguredAddress) {
  const LinkCase& c = GetParam();
  world.Call(c.operation, c.argument);
  // Both branches look at the complete list, so an operation that opened the right address and
  // then a second one would fail too.
  if (c.expectedUrl.empty()) {
    EXPECT_TRUE(world.Device().openedUrls.empty());
  } else {
    EXPECT_EQ(world.Device().openedUrls, std::vector<std::string>{c.expectedUrl});
  }
}

// The game rows pick entries of kOtherGames by position, so reordering that table means changing
// the indexes here. "vossik" differs from a known key only in its first letter's case and must
// open nothing, which makes the lookup case-sensitive. An empty key opens nothing either.
INSTANTIATE_TEST_SUITE_P(
    Pages, LinkTest,
    ::testing::Values(
        LinkCase{"FBLike", "GameController.FBLike", "", std::string(game::ShellSettings::kFacebookPage)},
        LinkCase{"TwitterLike", "GameController.TwitterLike", "", std::string(game::ShellSettings::kTwitterPage)},
        LinkCase{"RateUs", "GameController.RateUs", "",
                 std::string(game::ShellSettings::kAndroidStorePrefix) + "com.quorvel.sos"},
        LinkCase{"Vossik", "GameController.OpenGame", "Vossik",
                 std::string(game::ShellSettings::kOtherGames[2].storePage)},
        LinkCase{"Ostrelle2", "GameController.OpenGame", "Ostrelle2",
                 std::string(game::ShellSettings::kOtherGames[1].storePage)},
        LinkCase{"UnknownGame", "GameController.OpenGame", "vossik", ""},
        LinkCase{"NoGame", "GameController.OpenGame", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, EveryMoreGamesButtonOpensItsOwnStorePage) {
  world.Call("GameController.ResetToHome");
  world.Tap("MainCanvas/HomePanel/SafeArea/MoreGameButton");
  ASSERT_TRUE(world.Shown("GameOverCanvas/MoreGamePanel"));
  // Filled in the order of the taps and compared as a whole at the end, so a wrong page, a missing
  // one, an extra one or a swapped order all fail. A new entry in the table needs a button named
  // after its key.
  std::vector<std::string> expected;
  for (const auto& game : game::ShellSettings::kOtherGames) {
    world.Tap("GameOverCanvas/MoreGamePanel/Bg/" + std::string(game.key));
    expected.emplace_back(game.storePage);
  }
  EXPECT_EQ(world.Device().openedUrls, expected);
  world.Tap("GameOverCanvas/MoreGamePanel/Bg/CloseButton");
  EXPECT_FALSE(world.Shown("GameOverCanvas/MoreGamePanel"));
}

TEST_F(NavigationTest, MoreGameTogglesItsPanel) {
  world.Call("GameController.MoreGame");
  EXPECT_TRUE(world.Shown("GameOverCanvas/MoreGamePanel"));
  // The same operation opens and closes the panel, so the result depends on whether it was showing
  // before.
  world.Call("GameController.MoreGame");
  EXPECT_FALSE(world.Shown("GameOverCanvas/MoreGamePanel"));
}

TEST_F(NavigationTest, RateUsOnAnIPhoneUsesTheAppleStore) {
  // Set after the launch and without starting again, so the store has to be chosen when RateUs is
  // called rather than once at start-up.
  world.Device().platformName = "IPhonePlayer";
  world.Call("GameController.RateUs");
  EXPECT_EQ(world.Device().openedUrls,
            std::vector<std::string>{std::string(game::ShellSettings::kAppleStorePrefix) + "com.quorvel.sos"});
}

TEST_F(NavigationTest, ShareButtonSharesTheGameAndClosesItsPanel) {
  world.Call("GameController.ResetToHome");
  world.Tap("MainCanvas/HomePanel/SafeArea/ShareButton");
  ASSERT_TRUE(world.Shown("MainCanvas/iOSSharePanel"));
  world.Tap("MainCanvas/iOSSharePanel/Bg/ShareButton");
  world.Step();
  EXPECT_FALSE(world.Shown("MainCanvas/iOSSharePanel"));
  EXPECT_EQ(world.Device().shares.size(), 1u);
}

// ---- the one-time rate-or-share offer ----

// What the offer shows for a seed: two draws of 0..9 from the game's random source.
std::string OfferFor(std::uint32_t seed) {
  std::mt19937 engine(seed);
  auto draw = [&engine] { return std::uniform_int_distribution<int>(0, 9)(engine); };
  if (draw() > 4) return "";
  return draw() <= 4 ? "RateUsPanel" : "iOSSharePanel";
}

TEST_F(NavigationTest, RateOrShareOfferRunsOncePerRunWithTheDrawnPanel) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // The offer clears this flag when it runs, so it is set again to let the next seed have its
    // turn.
    GameController::isLaunchGame = true;
    // Panels opened by the seed before are hidden, or they would be mistaken for this seed's
    // result.
    world.Find("MainCanvas/RateUsPanel")->SetActive(false);
    world.Find("MainCanvas/iOSSharePanel")->SetActive(false);
    // Seeding comes right before the call, because any draw taken in between would shift the
    // sequence away from the one OfferFor computes.
    game::GameRandom::Seed(seed);
    world.Call("GameController.OpenShareOrRateUS");
    // The offer is due after one second: 0.9 s is still too early, and the 0.2 s that follow take
    // it past that point.
    world.Advance(0.9);
    EXPECT_TRUE(GameController::isLaunchGame) << "it waits a second first";
    world.Advance(0.2);
    EXPECT_FALSE(GameController::isLaunchGame);
    const std::string expected = OfferFor(seed);
    // Both panels are checked for each seed, so a seed without an offer must leave both hidden,
    // and one with an offer must not open the other as well.
    EXPECT_EQ(world.Shown("MainCanvas/RateUsPanel"), expected == "RateUsPanel");
    EXPECT_EQ(world.Shown("MainCanvas/iOSSharePanel"), expected == "iOSSharePanel");
  }
  // Once it has run, later offers in the same run show nothing.
  world.Find("MainCanvas/RateUsPanel")->SetActive(false);
  world.Find("MainCanvas/iOSSharePanel")->SetActive(false);
  // The flag was left false by the last seed and is not set again, so the call must show nothing
  // even after the 1.5 s, which is longer than its wait.
  world.Call("GameController.OpenShareOrRateUS");
  world.Advance(1.5);
  EXPECT_FALSE(world.Shown("MainCanvas/RateUsPanel"));
  EXPECT_FALSE(world.Shown("MainCanvas/iOSSharePanel"));
}

}  // namespace
