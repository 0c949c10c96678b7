// The rewarded video end to end on the game's own video ad stand-in and the scripted server: the
// button asks for a slot, the server grants it, the "video" plays over the game for its seconds
// (or until closed), and the server's reward message opens the reward panel.
#include <gtest/gtest.h>

#include <string>

#include "game/net/VideoData.hpp"
#include "platform/ads/SimulatedVideoAdSdk.hpp"
#include "platform/ads/ViewReport.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;
using Json = nlohmann::ordered_json;
using Sdk = platform::ads::SimulatedVideoAdSdk;

Json VideoRecord(std::string en, int count) {
  return sos::test::ScriptedServer::Message(std::move(en), {{"video", {{"videocnt", std::to_string(count)}, {"vcoins", "50"}, {"nextvideo", "0"}}}});
}

const std::string kButton = "MainCanvas/HomePanel/SafeArea/RewardVideo";
const std::string kOverlay = std::string(Sdk::kOverlayName);

// Signed in as "u-1", at home, the server granting videos ("VDR") whenever asked.
void AtHomeWithTwoVideos(NetWorld& world) {
  world.Start();
  world.Find("LoginCanvas/LoginPanel")->SetActive(false);
  world.Connect();
  game::PlayerData::_myid = "u-1";
  game::VideoData::Store("2", "50", "0");
  world.Shell().SetVideoiconData();
  world.server.Script("VD", {VideoRecord("VDR", 2)});
}

TEST(VideoFlowTest, TheStandInPlaysAVisibleVideoThatCloseEndsEarly) {
  NetWorld world;
  AtHomeWithTwoVideos(world);

  // Closed early: no reward, and the connecting overlay comes down with the video.
  world.Tap(kButton);
  ASSERT_TRUE(world.WaitFor([&] { return world.Runner().Resolve(kOverlay) != nullptr; })) << "no video shown";
  EXPECT_TRUE(world.Shown("MainCanvas/ConnectingPanel"));
  world.Tap(kOverlay + "/CloseButton");
  world.Step();
  EXPECT_EQ(world.Runner().Resolve(kOverlay), nullptr);
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));

  // Watched to its end: the clock ends the video; the server's reward opens the panel.
  world.Advance(Sdk::kFillSeconds + 0.1);
  world.Tap(kButton);
  ASSERT_TRUE(world.WaitFor([&] { return world.Runner().Resolve(kOverlay) != nullptr; }));
  world.Advance(Sdk::kVideoSeconds - 1.0);
  EXPECT_NE(world.Runner().Resolve(kOverlay), nullptr) << "the video plays for its full length";
  world.Advance(1.2);
  EXPECT_EQ(world.Runner().Resolve(kOverlay), nullptr);
  world.server.Push(VideoRecord("SVDR", 1));
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown("MainCanvas/RewardAdPanel"); }));
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));
  EXPECT_EQ(world.server.Events(), (std::vector<std::string>{"VD", "VD"}));
}

// With an ad network set (the local simulator, in local play), the stand-in reports what a real SDK
// reports: the rewarded video watched to its end, with the viewer id, and nothing for one closed early.
TEST(VideoFlowTest, AVideoWatchedToItsEndIsReportedToTheAdNetworkWithTheViewer) {
  sos::test::ScriptedServer network;
  NetWorld world;
  AtHomeWithTwoVideos(world);
  platform::ads::ViewReport::SetNetworkUrl(network.Url());  // after the world's reset of process state

  world.Tap(kButton);
  ASSERT_TRUE(world.WaitFor([&] { return world.Runner().Resolve(kOverlay) != nullptr; })) << "no video shown";
  world.Tap(kOverlay + "/CloseButton");
  world.Advance(Sdk::kFillSeconds + 0.1);
  world.Tap(kButton);
  ASSERT_TRUE(world.WaitFor([&] { return world.Runner().Resolve(kOverlay) != nullptr; }));
  world.Advance(Sdk::kVideoSeconds + 0.2);
  ASSERT_TRUE(world.WaitFor([&] { return network.HttpGets() >= 1; })) << "the finished view was not reported";
  world.Advance(1);
  const std::vector<std::string> reports = network.HttpTargets();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].starts_with("/view?user=u-1&event=view-")) << reports[0];
  EXPECT_EQ(reports[0].size(), std::string("/view?user=u-1&event=view-").size() + 16) << reports[0];
  platform::ads::ViewReport::SetNetworkUrl("");
}

}  // namespace
