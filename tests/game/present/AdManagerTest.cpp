/*
 * Checks when the ad manager requests, shows, hides and destroys its banners and interstitials.
 * Most tests use a fake SDK where an ad loads, fails or closes only on the test's call, which lets
 * the user's action and the ad's arrival come in either order. The fake lists ads in order of
 * creation: banner 0 is the bottom one, later ones are centre banners.
 * GameController::isMiddleBannerVisible links the confirmation screen to a centre banner still
 * loading. The last test runs on the default SDK, where time does the work.
 */
#include "game/present/AdManager.hpp"

#include <gtest/gtest.h>

#include "game/shell/GameController.hpp"
#include "platform/ads/Ads.hpp"
#include "platform/ads/FakeAdSdk.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using platform::ads::AdPosition;
using platform::ads::AdSize;
using platform::ads::FakeAdSdk;
using testing::ProfileWorld;

constexpr const char* kScene = R"({"objects": [{"name": "Ads", "components": [{"type": "AdManager"}]}]})";

// The ad manager on a hand-driven SDK: loads end only when the test says so.
class AdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sdk = std::make_shared<FakeAdSdk>();
    // Must come before the scene loads, because the manager requests its first ads as soon as it
    // is created and they have to land in this fake.
    platform::ads::Ads::Install(sdk);
    world.Load(kScene);
    world.Step();
    ads = world.Get<AdManager>("Ads");
    ASSERT_NE(ads, nullptr);
  }
  // The reference is to the banner itself and not to its place in the list, so it stays usable
  // when later banners are added. at() throws if no such banner was requested.
  FakeAdSdk::FakeBanner& Banner(std::size_t i) { return *sdk->Banners().at(i); }
  FakeAdSdk::FakeInterstitial& Interstitial(std::size_t i) { return *sdk->Interstitials().at(i); }

  ProfileWorld world;
  std::shared_ptr<FakeAdSdk> sdk;
  AdManager* ads = nullptr;
};

TEST_F(AdManagerTest, CreationRequestsTheBottomBannerHiddenAndAnInterstitial) {
  ASSERT_EQ(sdk->Banners().size(), 1u);
  auto& bottom = Banner(0);
  EXPECT_EQ(bottom.Position(), AdPosition::Bottom);
  EXPECT_EQ(bottom.Size(), AdSize::Banner());
  EXPECT_FALSE(bottom.UnitId().empty());
  EXPECT_EQ(bottom.LoadCount(), 1);
  EXPECT_EQ(bottom.LastRequest().extras.at("max_ad_content_rating"), "G");
  EXPECT_EQ(bottom.LastRequest().testDevices.front(), platform::ads::AdRequest::kTestDeviceSimulator);
  // Loading alone must not show the banner; only ShowBanner does.
  ASSERT_TRUE(FakeAdSdk::CompleteLoad(bottom));
  EXPECT_FALSE(bottom.IsVisible()) << "hidden from the first frame until a screen shows it";

  ads->ShowBanner();
  EXPECT_TRUE(bottom.IsVisible());
  ads->HideBanner();
  EXPECT_FALSE(bottom.IsVisible());
  // Hiding keeps the loaded banner, so it can be shown again without a new request.
  EXPECT_FALSE(bottom.IsDestroyed());

  ASSERT_EQ(sdk->Interstitials().size(), 1u);
  EXPECT_FALSE(Interstitial(0).UnitId().empty());
  EXPECT_NE(Interstitial(0).UnitId(), bottom.UnitId()) << "the interstitial has a unit of its own";
  EXPECT_EQ(Interstitial(0).LoadCount(), 1);
}

TEST_F(AdManagerTest, CentreBannerThatLoadsAfterItsConfirmationClosedIsDestroyed) {
  ads->RequestMiddleBanner();
  EXPECT_TRUE(GameController::isMiddleBannerVisible);
  ASSERT_EQ(sdk->Banners().size(), 2u);
  auto& centre = Banner(1);
  EXPECT_EQ(centre.Position(), AdPosition::Center);
  EXPECT_EQ(centre.Size(), (AdSize{250, 250}));
  EXPECT_EQ(centre.UnitId(), Banner(0).UnitId()) << "both banners share the banner unit";
  EXPECT_EQ(centre.LoadCount(), 1);

  GameController::isMiddleBannerVisible = false;  // the user answers before the ad arrives
  ASSERT_TRUE(FakeAdSdk::CompleteLoad(centre));
  EXPECT_TRUE(centre.IsDestroyed());
  EXPECT_FALSE(centre.IsVisible());
}

// With the flag still set, the load leaves the banner on screen until DestroyMiddleBanner is
// called.
TEST_F(AdManagerTest, CentreBannerThatLoadsWhileWantedStaysUp) {
  ads->RequestMiddleBanner();
  ASSERT_TRUE(FakeAdSdk::CompleteLoad(Banner(1)));
  EXPECT_TRUE(Banner(1).IsVisible());
  ads->DestroyMiddleBanner();
  EXPECT_TRUE(Banner(1).IsDestroyed());
}

TEST_F(AdManagerTest, LateLoadOfAnOldCentreBannerLeavesTheNewOneAlone) {
  ads->RequestMiddleBanner();
  auto& first = Banner(1);
  ads->RequestMiddleBanner();
  auto& second = Banner(2);
  // The confirmation is closed while both banners are still loading. The load that then ends must
  // destroy the banner it belongs to, not whichever centre banner is the current one.
  GameController::isMiddleBannerVisible = false;
  ASSERT_TRUE(FakeAdSdk::CompleteLoad(first));
  EXPECT_TRUE(first.IsDestroyed());
  EXPECT_FALSE(second.IsDestroyed());
}

TEST_F(AdManagerTest, InterstitialIsShownOnlyWhenLoadedAndReloadedAfterClose) {
  ads->ShowInterstialAd();
  EXPECT_EQ(Interstitial(0).ShowCount(), 0) << "not loaded yet: skipped";

  ASSERT_TRUE(FakeAdSdk::CompleteLoad(Interstitial(0)));
  ads->ShowInterstialAd();
  EXPECT_EQ(Interstitial(0).ShowCount(), 1);
  ads->ShowInterstialAd();
  EXPECT_EQ(Interstitial(0).ShowCount(), 1) << "an interstitial shows once";
  // Showing does not request the next ad; only closing does, as the second entry below proves.
  EXPECT_EQ(sdk->Interstitials().size(), 1u);

  ASSERT_TRUE(FakeAdSdk::CloseInterstitial(Interstitial(0)));
  ASSERT_EQ(sdk->Interstitials().size(), 2u);
  // The manager has moved on to the new ad, so the next show uses that one and not the spent one.
  EXPECT_EQ(ads->interstitial.get(), &Interstitial(1));
  EXPECT_EQ(Interstitial(1).LoadCount(), 1);
}

TEST_F(AdManagerTest, FailedInterstitialLoadIsNotRetried) {
  ASSERT_TRUE(FakeAdSdk::FailLoad(Interstitial(0), "no fill"));
  // Leaves time for a delayed retry, and the show call below gives a second occasion for one;
  // neither may start a new load.
  world.Advance(5.0);
  ads->ShowInterstialAd();
  EXPECT_EQ(sdk->Interstitials().size(), 1u);
  EXPECT_EQ(Interstitial(0).LoadCount(), 1);
  EXPECT_EQ(Interstitial(0).ShowCount(), 0);
}

TEST_F(AdManagerTest, DestroyAdDestroysTheCurrentInterstitial) {
  ads->DestroyAd();
  EXPECT_TRUE(Interstitial(0).IsDestroyed());
  // A destroyed ad can no longer finish loading, so a late answer has no effect.
  EXPECT_FALSE(FakeAdSdk::CompleteLoad(Interstitial(0)));
}

TEST(AdManagerSimulatedTest, DefaultSdkLoadsAfterADelayAndClosesShownInterstitials) {
  ProfileWorld world;
  world.Load(kScene);
  world.Step();
  auto* ads = world.Get<AdManager>("Ads");
  EXPECT_FALSE(ads->bannerView->IsLoaded());
  // Longer than the simulated load takes, so both the banner and the interstitial are ready; the
  // banner still stays hidden.
  world.Advance(0.6);
  EXPECT_TRUE(ads->bannerView->IsLoaded());
  EXPECT_FALSE(ads->bannerView->IsVisible());
  ASSERT_TRUE(ads->interstitial->IsLoaded());

  auto* shown = ads->interstitial.get();
  ads->ShowInterstialAd();
  EXPECT_TRUE(shown->IsShowing());
  // The simulated SDK closes a shown interstitial within one frame, which sets off the request for
  // the next one.
  world.Step();
  EXPECT_FALSE(shown->IsShowing());
  EXPECT_NE(ads->interstitial.get(), shown) << "closing asked for the next one";
  world.Advance(0.6);
  EXPECT_TRUE(ads->interstitial->IsLoaded());
}

}  // namespace
}  // namespace game
