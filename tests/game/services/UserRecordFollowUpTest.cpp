// The user records' follow-ups on the screens: "SPR" opens home with the daily bonus when one is
// due and the counters it carries, "OMR" shows the bonus and claims it at once.
#include <gtest/gtest.h>

#include <string>

#include "ServicesWorld.hpp"
#include "game/net/VideoData.hpp"

namespace {

using gametest::ServicesWorld;
using Json = nlohmann::ordered_json;

TEST(UserRecordFollowUpTest, SignInOpensHomeWithTheBonusAndTheVideoCounters) {
  ServicesWorld world;
  world.StartAtHome();
  world.Connect();
  // Home is hidden first, so seeing it later proves that the message opened it.
  world.Find("MainCanvas/HomePanel")->SetActive(false);
  // The record mixes types on purpose: coins and bonus are numbers and the due flag is a boolean,
  // while the video counters are strings.
  ASSERT_TRUE(world.Deliver("SPR", {{"UserId", "u-9"}, {"ult", "Guest"}, {"un", "Cleo"}, {"pp", "4"}, {"coins", 800},
                                    {"dab", true}, {"COLLECT_COINS", 100}, {"BONUS_DAY", 3},
                                    {"video", {{"videocnt", "2"}, {"vcoins", "50"}, {"nextvideo", "0"}}}}));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kHome) + "UseName"), "Cleo");
  EXPECT_TRUE(world.Shown("DailyBonusCanvas"));
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kBonus) + "CoinText"), "100");
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kBonus) + "CalenderBg/DayTxt"), "3");
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kHome) + "RewardVideo/RewardWingsAmt/Text"), "+50 WINGS");
  // Nothing taps the claim button. Passing game time alone has to lead to the claim, sent as "CC".
  world.Advance(3.1);
  ASSERT_TRUE(world.WaitForRequests(1));
  // The whole event list is compared, so a second claim or any other event sent by then fails the
  // test.
  EXPECT_EQ(world.server.Events(), std::vector<std::string>{"CC"});
}

TEST(UserRecordFollowUpTest, OnlineEntryClaimsADueBonusAtOnceWithItsSignStillShown) {
  ServicesWorld world;
  world.StartAtHome();
  world.Connect();
  // Here the due flag is the string "True" and the amounts are strings too, so both spellings of a
  // bonus have to be understood.
  ASSERT_TRUE(world.Deliver("OMR", {{"UserId", "u-9"}, {"ult", "Guest"}, {"un", "Cleo"}, {"pp", "4"}, {"coins", 800},
                                    {"dab", "True"}, {"COLLECT_COINS", "150"}, {"BONUS_DAY", "5"}}));
  EXPECT_TRUE(world.Shown("DailyBonusCanvas"));
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kBonus) + "CoinText"), "150");
  EXPECT_TRUE(world.Shown(std::string(ServicesWorld::kBonus) + "GetIt"));
  // No game time is advanced by hand here, unlike in the sign-in case, because this claim does not
  // wait for the sign to close.
  ASSERT_TRUE(world.WaitForRequests(1));
  EXPECT_EQ(world.server.Events(), std::vector<std::string>{"CC"});
}

}  // namespace
