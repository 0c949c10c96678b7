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

// Picks the requests of one event out of everything the server received, in the order of arrival.
// It returns copies, so a result does not grow when more requests come in.
std::vector<ServicesWorld::Request> RequestsOf(ServicesWorld& world, const std::string& en) {
  std::vector<ServicesWorld::Request> out;
  for (const auto& request : world.server.Requests())
    if (request.en == en) out.push_back(request);
  return out;
}

// Waits for the first request, then lets another 0.2 seconds pass so that a duplicate sent shortly
// after would be counted. The fatal checks leave only this helper, not the calling test, which
// carries on after a failure.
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
  // Being connected first lets the tap send "LB" directly; without a connection the screen signs
  // in before it asks, as the offline test at the end shows.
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
  // The button is hidden until counters exist, so they are stored and the button refreshed before
  // it is tapped. A count of 2 makes it offer a video instead of a countdown.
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
  // The check at 2.9 seconds and the one at 3.1 enclose the moment of the claim, when "GetIt"
  // disappears and "CC" goes out.
  world.Advance(2.9);
  EXPECT_TRUE(world.Shown(std::string(ServicesWorld::kBonus) + "GetIt"));
  EXPECT_TRUE(RequestsOf(world, "CC").empty()) << "no claim before three seconds";
  world.Advance(0.2);
  EXPECT_FALSE(world.Shown(std::string(ServicesWorld::kBonus) + "GetIt"));
  ExpectOneExact(world, "CC", R"({"en":"CC","data":[""]})");

  // The same bonus offered again in this run shows the panel but claims nothing.
  world.Shell().OpenMenuScreenOnStart();
  // This passes the three-second mark at which a first showing would claim. The count below covers
  // the whole run, so it stays at 1 only if nothing new was sent.
  world.Advance(3.5);
  world.Advance(0.5);
  EXPECT_EQ(RequestsOf(world, "CC").size(), 1u);
}

}  // namespace

namespace {

// Offline, the leaderboard shows the local entry, signs in first and asks for the list once the
// sign-in record has come.
TEST(ServiceRequestTest, TheLeaderboardOpenedOfflineAsksForItsListAfterSignIn) {
  // Connect is not called here, so the tap itself has to start the connection and the sign-in.
  ServicesWorld world;
  world.StartAtHome();
  using Server = sos::test::ScriptedServer;
  // The replies are scripted before the tap because the whole exchange then runs without further
  // help. "VC" is answered with two messages, and the sign-in request follows them.
  world.server.Script("VC", {Server::Message("VCR", {{"UPV", "False"}, {"FU", "False"}}),
                             Server::Message("CONFIG", {{"URL", "https://example.org/sos"}, {"COLLECT_COINS", "500"},
                                                        {"MM", "False"}, {"MMN", "False"}, {"ne", "SP"}})});
  world.server.Script("SP", {Server::Message("SPR", {{"UserId", "u-1"}, {"ult", "Guest"}, {"un", "Ana"}, {"pp", "7"},
                                                      {"coins", "1200"}, {"dab", false}})});
  world.server.Script("LB", {Server::Message("LBR", {{"top10", nlohmann::ordered_json::array({gametest::Row("u-1", "Ana", 1200)})},
                                                      {"user", {{"_id", "u-1"}, {"un", "Ana"}, {"pp", "7"}, {"coins", 1200}}},
                                                      {"rank", 1}})});
  world.Tap(std::string(ServicesWorld::kHome) + "LeaderboardButton");
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kLB) + "UserName"), "Ana");
  // The single row exists only after all three exchanges are done, so this one wait covers the
  // whole chain.
  ASSERT_TRUE(world.WaitFor([&] { return world.RowCount() == 1; })) << "the list never came";
  const auto events = world.server.Events();
  // Guards the three index reads below; further events may follow without failing the test.
  ASSERT_GE(events.size(), 3u);
  // The order is the point here: a list request sent ahead of the sign-in would appear in an
  // earlier place.
  EXPECT_EQ(events[0], "VC");
  EXPECT_EQ(events[1], "SP");
  EXPECT_EQ(events[2], "LB");
  EXPECT_EQ(RequestsOf(world, "VC")[0].text, R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})");
  EXPECT_EQ(world.TextOf(std::string(ServicesWorld::kLB) + "rank"), "1");
  // The flag must be down once the list has arrived, even though nobody closed the panel.
  EXPECT_FALSE(world.Shell().isOpenLB);
}

}  // namespace
