/*
 * Drives an ad SDK in which the test decides when a pending load completes or fails and when an
 * interstitial closes. Handlers are appended to an ad's event lists before the calls that raise
 * them and write to captured locals, which then show what was raised. The boolean results of the
 * static drivers tell whether there was anything to act on. The last case uses the process-wide
 * accessor instead of the fixture's own SDK.
 */
#include "platform/ads/FakeAdSdk.hpp"

#include <gtest/gtest.h>

#include "engine/core/ProcessState.hpp"
#include "platform/ads/Ads.hpp"

namespace platform::ads {
namespace {

class FakeAdSdkTest : public ::testing::Test {
 protected:
  // Drops process-wide state left by an earlier test in the same process, such as an SDK put in
  // place with Ads::Install.
  void SetUp() override { engine::ProcessState::ResetAll(); }
  FakeAdSdk sdk;
};

TEST_F(FakeAdSdkTest, BannerRaisesLoadedOrFailedOnceAndOnlyForAPendingLoad) {
  auto banner = sdk.CreateBanner("unit", AdSize::Banner(), AdPosition::Bottom);
  int loaded = 0;
  std::string failure;
  banner->events.onAdLoaded.push_back([&] { ++loaded; });
  banner->events.onAdFailedToLoad.push_back([&](const std::string& error) { failure = error; });

  EXPECT_FALSE(FakeAdSdk::CompleteLoad(*banner)) << "nothing was asked for";
  banner->LoadAd({});
  EXPECT_TRUE(FakeAdSdk::CompleteLoad(*banner));
  EXPECT_FALSE(FakeAdSdk::CompleteLoad(*banner));
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(banner->IsVisible());

  banner->LoadAd({});
  EXPECT_TRUE(FakeAdSdk::FailLoad(*banner, "no fill"));
  EXPECT_EQ(failure, "no fill");
}

TEST_F(FakeAdSdkTest, DestroyedAdsIgnoreCallsAndRaiseNothing) {
  auto banner = sdk.CreateBanner("unit", AdSize{250, 250}, AdPosition::Center);
  int loaded = 0;
  banner->events.onAdLoaded.push_back([&] { ++loaded; });
  banner->LoadAd({});
  // Destroyed while the load is still pending, so the false below means that the load was dropped,
  // not that none was requested.
  banner->Destroy();
  EXPECT_FALSE(FakeAdSdk::CompleteLoad(*banner));
  banner->Show();
  EXPECT_FALSE(banner->IsVisible());
  EXPECT_EQ(loaded, 0);
}

TEST_F(FakeAdSdkTest, InterstitialShowsOnceBetweenOpeningAndClosed) {
  auto ad = sdk.CreateInterstitial("unit");
  std::vector<std::string> events;
  ad->events.onAdOpening.push_back([&] { events.push_back("opening"); });
  ad->events.onAdClosed.push_back([&] { events.push_back("closed"); });
  ad->Show();
  EXPECT_TRUE(events.empty()) << "not loaded";
  ad->LoadAd({});
  FakeAdSdk::CompleteLoad(*ad);
  ad->Show();
  // Showing an ad that is already open must not add a second "opening"; the exact list comparison
  // below would catch it.
  ad->Show();
  EXPECT_TRUE(FakeAdSdk::CloseInterstitial(*ad));
  EXPECT_FALSE(FakeAdSdk::CloseInterstitial(*ad));
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
  EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(FakeAdSdkTest, InstalledSdkIsProcessStateAndFallsBackToTheSimulatedOne) {
  auto fake = std::make_shared<FakeAdSdk>();
  Ads::Install(fake);
  EXPECT_EQ(&Ads::Sdk(), fake.get());
  engine::ProcessState::ResetAll();
  EXPECT_NE(dynamic_cast<SimulatedAdSdk*>(&Ads::Sdk()), nullptr);
}

}  // namespace
}  // namespace platform::ads
