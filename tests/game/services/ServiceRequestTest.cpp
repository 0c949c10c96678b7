// The requests of the screens around the matches, as the server receives them: one "req" event,
// one JSON text argument, byte for byte. Each is made the way a user makes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesWorld.hpp"
#include "game/net/UserData.hpp"
#include "game/net/VideoData.hpp"

namespace {

using gametest::ServicesWorld;

std::vector<ServicesWorld::Request> RequestsOf(ServicesWorld& world, const std::string& en) {
  std::vector<ServicesWorld::Request> out;
  for (const auto& request : world.server.Requests())
    if (request.en == en) out.push_back(request);
  return out;
}

void ExpectOneExact(ServicesWorld& world, const std::string& en, const std::string& text) {
  ASSERT_TRUE(world.WaitFor([&] { return !RequestsOf(world, en).empty(); })) << "no \"" << en << "\" sent";
  world.Advance(0.2);
  const auto sent = RequestsOf(world, en);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].argCount, 1u);
  EXPECT_TRUE(sent[0].isString) << "the envelope travels as JSON text";
  EXPECT_EQ(sent[0].text, text);
}

TEST(ServiceRequestTest, TheLeaderboardButtonSendsLBWithOneEmptyString) {
  ServicesWorld world;
  world.StartAtHome();
  world.Connect();
  world.Tap(std::string(ServicesWorld::kHome) + "LeaderboardButton");
  EXPECT_TRUE(world.Shown("LeaderboardCanvas/LBPanel"));
  // The own entry shows the local values while the list is on its way.
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kLB) + "UserName"), "Ana");
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kLB) + "UserCoins"), "1200");
  ExpectOneExact(world, "LB", R"({"en":"LB","data":[""]})");
}

TEST(ServiceRequestTest, TheRewardVideoButtonSendsVDWithOneNull) {
  ServicesWorld world;
  world.StartAtHome();
  world.Connect();
  world.video->SetReady("rewardedVideo", true);
  game::VideoData::Store("2", "50", "0");
  world.Shell().SetVideoiconData();
  world.Tap(std::string(ServicesWorld::kHome) + "RewardVideo");
  EXPECT_TRUE(world.Shown(ServicesWorld::kOverlay)) << "the overlay stands while the server is asked";
  ExpectOneExact(world, "VD", R"({"en":"VD","data":[null]})");
}

TEST(ServiceRequestTest, TheDailyBonusIsClaimedOnceWithCCAfterThreeSeconds) {
  ServicesWorld world;
  world.StartAtHome();
  world.Connect();
  game::UserData::dab = true;
  game::UserData::collect_coins = "100";
  game::UserData::bonusDay = "3";
  world.Shell().OpenMenuScreenOnStart();
  EXPECT_TRUE(world.Shown("DailyBonusCanvas"));
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kBonus) + "CoinText"), "100");
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kBonus) + "CalenderBg/DayTxt"), "3");
  world.Advance(2.9);
  EXPECT_TRUE(world.Shown(std::string(ServicesWorld::kBonus) + "GetIt"));
  EXPECT_TRUE(RequestsOf(world, "CC").empty()) << "no claim before three seconds";
  world.Advance(0.2);
  EXPECT_FALSE(world.Shown(std::string(ServicesWorld::kBonus) + "GetIt"));
  ExpectOneExact(world, "CC", R"({"en":"CC","data":[""]})");

  // The same bonus offered again in this run shows the panel but claims nothing.
  world.Shell().OpenMenuScreenOnStart();
  world.Advance(3.5);
  world.Advance(0.5);
  EXPECT_EQ(RequestsOf(world, "CC").size(), 1u);
}

}  // namespace
