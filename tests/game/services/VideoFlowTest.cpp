// The rewarded video end to end on the game's own video ad stand-in and the scripted server: the
// button asks for a slot, the server grants it, the "video" plays over the game for its seconds
// (or until closed), and the server's reward message opens the reward panel.
#include <gtest/gtest.h>

#include <string>

#include "../net/NetWorld.hpp"
#include "game/net/VideoData.hpp"
#include "platform/ads/SimulatedVideoAdSdk.hpp"

namespace {

using gametest::NetWorld;
using Json = nlohmann::ordered_json;
using Sdk = platform::ads::SimulatedVideoAdSdk;

Json VideoRecord(std::string en, int count) {
  return sos::test::ScriptedServer::Message(std::move(en), {{"video", {{"videocnt", std::to_string(count)}, {"vcoins", "50"}, {"nextvideo", "0"}}}});
}

TEST(VideoFlowTest, TheStandInPlaysAVisibleVideoThatCloseEndsEarly) {
  NetWorld world;
  world.Start();
  world.Find("LoginCanvas/LoginPanel")->SetActive(false);
  world.Connect();
  game::PlayerData::_myid = "u-1";
  game::VideoData::Store("2", "50", "0");
  world.Shell().SetVideoiconData();
  world.server.Script("VD", {VideoRecord("VDR", 2)});
  const std::string button = "MainCanvas/HomePanel/SafeArea/RewardVideo";
  const std::string overlay = std::string(Sdk::kOverlayName);

  // Closed early: no reward, and the connecting overlay comes down with the video.
  world.Tap(button);
  ASSERT_TRUE(world.WaitFor([&] { return world.Runner().Resolve(overlay) != nullptr; })) << "no video shown";
  EXPECT_TRUE(world.Shown("MainCanvas/ConnectingPanel"));
  world.Tap(overlay + "/CloseButton");
  world.Step();
  EXPECT_EQ(world.Runner().Resolve(overlay), nullptr);
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));

  // Watched to its end: the clock ends the video; the server's reward opens the panel.
  world.Advance(Sdk::kFillSeconds + 0.1);
  world.Tap(button);
  ASSERT_TRUE(world.WaitFor([&] { return world.Runner().Resolve(overlay) != nullptr; }));
  world.Advance(Sdk::kVideoSeconds - 1.0);
  EXPECT_NE(world.Runner().Resolve(overlay), nullptr) << "the video plays for its full length";
  world.Advance(1.2);
  EXPECT_EQ(world.Runner().Resolve(overlay), nullptr);
  world.server.Push(VideoRecord("SVDR", 1));
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown("MainCanvas/RewardAdPanel"); }));
  EXPECT_FALSE(world.Shown("MainCanvas/ConnectingPanel"));
  EXPECT_EQ(world.server.Events(), (std::vector<std::string>{"VD", "VD"}));
}

}  // namespace
