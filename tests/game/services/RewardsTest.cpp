// The daily bonus, the reward-video button, the reward panel and the rewarded video itself, with
// the video ad SDK driven by hand.
#include <gtest/gtest.h>

#include <string>

#include "ServicesWorld.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/UserData.hpp"
#include "game/net/VideoData.hpp"
#include "game/present/RewardTimer.hpp"
#include "game/present/VideoAdManager.hpp"
#include "game/shell/GameController.hpp"

namespace {

using gametest::ServicesWorld;
using Json = nlohmann::ordered_json;
using platform::ads::ShowResult;

// Checks how rewards reach the player, from a server message through the shell to the panels, the
// home button and the video ad SDK. Video builds the counter record that "VDR" and "SVDR" carry;
// its Json parameters let a test send the counters as strings or as numbers. The fixture puts each
// test at home with internet and a ready rewarded video, and time moves only when a test steps or
// advances the world. Much of the game's state is static, so tests set the fields they depend on,
// and tables that need independent runs build a new ServicesWorld for each case.
Json Video(Json count, Json coins, Json next) {
  return {{"video", {{"videocnt", std::move(count)}, {"vcoins", std::move(coins)}, {"nextvideo", std::move(next)}}}};
}

class RewardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartAtHome();
    game::NetworkManager::isInternetAvailable = true;
    // The fake SDK is created by the hook that runs before launch, so world.video can be used only
    // after StartAtHome.
    world.video->SetReady("rewardedVideo", true);
  }
  std::string Home(std::string_view path) { return std::string(ServicesWorld::kHome) + std::string(path); }
  std::string Reward(std::string_view path) { return std::string(ServicesWorld::kRewardPanel) + std::string(path); }
  bool OverlayUp() { return world.Shown(ServicesWorld::kOverlay); }
  ServicesWorld world;
};

// ---- daily bonus ----

TEST_F(RewardsTest, TheClaimsAnswerPlaysTheCoinFlightWhichClosesTheBonus) {
  game::UserData::dab = true;
  game::UserData::collect_coins = "100";
  world.Shell().OpenMenuScreenOnStart();
  world.Advance(3.1);
  EXPECT_TRUE(world.Shell().isDbCollected);
  // Deliver passes on only objects and turns other data into a null pointer, so this array reaches
  // the handler as no data at all. The coin flight has to start from the answer alone.
  ASSERT_TRUE(world.Deliver("CCR", Json::array({"anything"})));
  EXPECT_TRUE(world.Shown("DailyBonusCanvas"));
  world.Advance(1.3);
  EXPECT_FALSE(world.Shown("DailyBonusCanvas")) << "the coin flight hides the bonus screen";
}

// A bonus offered again in the same run sends no claim, so no answer will close it: it closes by
// itself once it has been seen, on both paths.
TEST_F(RewardsTest, ABonusShownASecondTimeClosesByItself) {
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "after online entry" : "after sign-in");
    ServicesWorld fresh;
    fresh.StartAtHome();
    // Both records are set because both rounds show the bonus first through OpenMenuScreenOnStart,
    // while the online round shows it again through CheckDBFromOM.
    game::UserData::dab = true;
    game::OMUserData::dab = true;
    fresh.Shell().OpenMenuScreenOnStart();
    fresh.Advance(3.1);
    ASSERT_TRUE(fresh.Deliver("CCR", Json::object()));
    fresh.Advance(1.5);
    // The first showing must be gone, or the screen seen below could still be that one.
    ASSERT_FALSE(fresh.Shown("DailyBonusCanvas"));

    if (online) fresh.Shell().CheckDBFromOM();
    else fresh.Shell().OpenMenuScreenOnStart();
    EXPECT_TRUE(fresh.Shown("DailyBonusCanvas"));
    // After online entry the bonus is still up at 1.5 seconds and gone by 2.5; after sign-in it is
    // up at 4.5 and gone by 5.5. The two windows lie 3 seconds apart.
    fresh.Advance(online ? 1.5 : 4.5);
    EXPECT_TRUE(fresh.Shown("DailyBonusCanvas")) << "shown long enough to be seen";
    fresh.Advance(1.0);
    EXPECT_FALSE(fresh.Shown("DailyBonusCanvas"));
  }
}

TEST_F(RewardsTest, ABonusWhoseClaimIsUnansweredStaysUp) {
  game::UserData::dab = true;
  world.Shell().OpenMenuScreenOnStart();
  world.Advance(3.1);
  world.Shell().OpenMenuScreenOnStart();
  // Ten seconds is well past the 5.5 by which a repeated bonus has closed on this path, so it is
  // the open claim that keeps the screen up.
  world.Advance(10);
  EXPECT_TRUE(world.Shown("DailyBonusCanvas"));
}

// ---- the reward-video button ----

TEST_F(RewardsTest, TheButtonFollowsTheCounters) {
  EXPECT_FALSE(world.Shown(Home("RewardVideo"))) << "hidden until the server sent counters";
  // The amount, countdown and count are compared only when their flag is true, so the empty
  // strings in the table are never checked.
  struct Case {
    const char* count;
    const char* coins;
    const char* next;
    bool amountShown;
    const char* amount;
    bool countdownShown;
    const char* countdown;
    bool countShown;
  };
  // A count of -1 is shown like 0: countdown, no offer. The 3725.5 seconds are 3600 + 120 + 5.5,
  // which reads 01:02:05 with the fraction dropped.
  const Case cases[] = {
      {"2", "50", "0", true, "+50 WINGS", false, "", true},
      {"0", "50", "3600", false, "", true, "01:00:00", false},
      {"-1", "50", "3725.5", false, "", true, "01:02:05", false},
  };
  // The rows share one world, so each must also undo the display of the row before: the second
  // hides the amount and count that the first put up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    game::VideoData::Store(c.count, c.coins, c.next);
    // Raised by hand so that the check below proves SetVideoiconData takes the overlay down.
    world.Find(std::string(ServicesWorld::kOverlay))->SetActive(true);
    world.Shell().SetVideoiconData();
    EXPECT_FALSE(OverlayUp());
    EXPECT_TRUE(world.Shown(Home("RewardVideo")));
    EXPECT_EQ(world.Shown(Home("RewardVideo/RewardWingsAmt/Text")), c.amountShown);
    if (c.amountShown) {
      EXPECT_EQ(world.TextOf(Home("RewardVideo/RewardWingsAmt/Text")), c.amount);
    }
    EXPECT_EQ(world.Shown(Home("RewardVideo/RewardWingsAmt/TimeText")), c.countdownShown);
    if (c.countdownShown) {
      EXPECT_EQ(world.TextOf(Home("RewardVideo/RewardWingsAmt/TimeText")), c.countdown);
    }
    EXPECT_EQ(world.Shown(Home("RewardVideo/RewardCount")), c.countShown);
    if (c.countShown) {
      EXPECT_EQ(world.TextOf(Home("RewardVideo/RewardCount/Text")), c.count);
    }
  }
}

TEST_F(RewardsTest, ARewardPanelWithNoVideoLeftCountsDownToTheNext) {
  game::PlayerData::myCoins = "1250";
  ASSERT_TRUE(world.Deliver("SVDR", Video("0", "50", "3600")));
  EXPECT_TRUE(world.Shown("MainCanvas/RewardAdPanel"));
  EXPECT_EQ(world.TextOf(Reward("Coins")), "1250");
  EXPECT_EQ(world.TextOf(Reward("RewardAmt")), "50 WINGS");
  EXPECT_FALSE(world.Shown(Reward("WatchAgain")));
  EXPECT_TRUE(world.Shown(Reward("NextVideo")));
  // Half a second into 3600 leaves about 3599.5, and dropping the fraction gives 00:59:59.
  world.Advance(0.5);
  EXPECT_EQ(world.TextOf(Reward("NextVideo/TimeTxt")), "00:59:59");
  // The home button shows the same countdown, and the offer is gone.
  EXPECT_FALSE(world.Shown(Home("RewardVideo/RewardWingsAmt/Text")));
  EXPECT_TRUE(world.Shown(Home("RewardVideo/RewardWingsAmt/TimeText")));
}

TEST_F(RewardsTest, ARewardPanelWithVideosLeftOffersTheNext) {
  // The counters come as numbers here and as strings in the test above; both forms must be
  // accepted.
  ASSERT_TRUE(world.Deliver("SVDR", Video(3, 50, 0)));
  EXPECT_TRUE(world.Shown(Reward("WatchAgain")));
  EXPECT_FALSE(world.Shown(Reward("NextVideo")));
  EXPECT_EQ(world.TextOf(Reward("WatchAgain/CoinAmtTxt")), "Get 50 WINGS");
  EXPECT_EQ(world.TextOf(Reward("WatchAgain/CountBg/CountText")), "3");
  world.Tap(Reward("CloseButton"));
  EXPECT_FALSE(world.Shown("MainCanvas/RewardAdPanel"));
}

// ---- the rewarded video ----

TEST_F(RewardsTest, AGrantedSlotPlaysTheVideoForTheSignedInViewer) {
  // Opened first so that the later check shows the granted slot closing the panel.
  world.Find("MainCanvas/RewardAdPanel")->SetActive(true);
  ASSERT_TRUE(world.Deliver("VDR", Video("2", "50", "0")));
  ASSERT_EQ(world.video->shows.size(), 1u);
  EXPECT_EQ(world.video->shows[0].placementId, "rewardedVideo");
  EXPECT_EQ(world.video->shows[0].gamerSid, "u-1");
  EXPECT_FALSE(world.Shown("MainCanvas/RewardAdPanel"));
  EXPECT_TRUE(OverlayUp()) << "the overlay stands until the server's reward message";

  // Watched to the end: the server's "SVDR" takes the overlay down and opens the reward panel.
  world.video->Finish(ShowResult::Finished);
  world.Advance(2);
  EXPECT_TRUE(OverlayUp());
  ASSERT_TRUE(world.Deliver("SVDR", Video("1", "50", "0")));
  EXPECT_FALSE(OverlayUp());
  EXPECT_TRUE(world.Shown("MainCanvas/RewardAdPanel"));

  // The overlay shown later for something else (online entry) is not the video's to take down.
  world.Find(std::string(ServicesWorld::kOverlay))->SetActive(true);
  // The reward message has already arrived, so the wait begun when the video finished must no
  // longer act. If it were still running, it would end within this time and take down an overlay
  // it does not own.
  world.Advance(game::VideoAdManager::kRewardWaitSeconds);
  EXPECT_TRUE(OverlayUp());
}

// Whenever no video follows, the connecting overlay comes down at once (or, after a watched video
// whose reward message never comes, after a while).
TEST_F(RewardsTest, TheOverlayComesDownWhenNoVideoIsShown) {
  struct Case {
    const char* name;
    std::function<void(ServicesWorld&)> act;
    // Compared with the number of videos the SDK was asked to show: 0 when the flow stops before
    // the video, 1 when it was shown and then ended in some way.
    std::size_t requestsOrShows;
  };
  const std::vector<Case> cases = {
      {"check without internet", [](ServicesWorld& w) {
         game::NetworkManager::isInternetAvailable = false;
         w.Shell().VideoAds()->CheckAdAvailability();
       }, 0},
      {"check without a user id", [](ServicesWorld& w) {
         game::PlayerData::_myid.clear();
         w.Shell().VideoAds()->CheckAdAvailability();
       }, 0},
      {"check with the placement not ready", [](ServicesWorld& w) {
         w.video->SetReady("rewardedVideo", false);
         w.Shell().VideoAds()->CheckAdAvailability();
       }, 0},
      {"slot granted with a count of 0", [](ServicesWorld& w) { w.Deliver("VDR", Video("0", "50", "60")); }, 0},
      {"slot granted but the video not ready", [](ServicesWorld& w) {
         w.video->SetReady("rewardedVideo", false);
         w.Deliver("VDR", Video("2", "50", "0"));
       }, 0},
      {"video closed early", [](ServicesWorld& w) {
         w.Deliver("VDR", Video("2", "50", "0"));
         w.video->Finish(ShowResult::Skipped);
       }, 1},
      {"video failed", [](ServicesWorld& w) {
         w.Deliver("VDR", Video("2", "50", "0"));
         w.video->Finish(ShowResult::Failed);
       }, 1},
      {"watched, but no reward message", [](ServicesWorld& w) {
         w.Deliver("VDR", Video("2", "50", "0"));
         w.video->Finish(ShowResult::Finished);
         w.Advance(game::VideoAdManager::kRewardWaitSeconds + 0.5);
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServicesWorld fresh;
    fresh.StartAtHome();
    // The flag is static and the first case clears it, so it is set again for every case.
    game::NetworkManager::isInternetAvailable = true;
    fresh.video->SetReady("rewardedVideo", true);
    c.act(fresh);
    fresh.Step();
    EXPECT_FALSE(fresh.Shown(ServicesWorld::kOverlay));
    EXPECT_EQ(fresh.video->shows.size(), c.requestsOrShows);
  }
}

TEST_F(RewardsTest, InterstitialsOfTheVideoNetworkWhenTheAdTypeNamesIt) {
  // The fixture readies only "rewardedVideo"; interstitials use the separate "video" placement,
  // which needs its own readiness.
  world.video->SetReady("video", true);
  game::GameController::adtype = 1;
  world.Shell().StartInterstitialPreLoader();
  world.Advance(1.1);
  ASSERT_EQ(world.video->shows.size(), 1u);
  EXPECT_EQ(world.video->shows[0].placementId, "video");
  EXPECT_FALSE(world.Shown("PreloaderCanvas/PreloaderPanel"));
}

TEST_F(RewardsTest, TheVideoSdkIsInitialisedOnceWithTheGameId) {
  ASSERT_EQ(world.video->initializedWith.size(), 1u);
  const auto* manager = world.Shell().VideoAds();
  ASSERT_NE(manager, nullptr);
  // Checked before the comparison, since two empty ids would be equal and prove nothing.
  EXPECT_FALSE(manager->gameId.empty());
  EXPECT_EQ(world.video->initializedWith[0], manager->gameId) << "the configured game id, as the SDK needs it";
}

}  // namespace
