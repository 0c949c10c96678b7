/*
 * Checks the coin flights that play when wings are won. WingAnim spawns coins in waves under a
 * layer object, MoveWing carries a coin to its target and removes it there, and the flight ends by
 * switching a box or a canvas. Tests either start a whole flight and follow the game clock, or
 * spawn one wave directly to look at positions. The layers start empty, so their child count is
 * the number of coins in flight.
 */
#include "game/present/WingAnim.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSystem.hpp"
#include "game/present/MoveWing.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileWorld;

// WingsBox starts inactive and EmptyBox active, so the swap at the end of the match flight can be
// seen on both.
constexpr const char* kScene = R"({"objects": [
  {"name": "Sound", "components": [{"type": "AudioManager"}]},
  {"name": "GameController",
    "components": [{"type": "WingAnim", "wingTemplate": "Prefabs/Wing",
                    "matchWingParent": "MainCanvas/MatchPanel/WingLayer", "dbWingParent": "DailyBonusCanvas/WingLayer"}]},
  {"name": "MainCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [
      {"name": "MatchPanel", "components": [{"type": "RectTransform"}],
        "children": [
          {"name": "EmptyBox", "components": [{"type": "RectTransform"}]},
          {"name": "WingsBox", "active": false, "components": [{"type": "RectTransform"}]},
          {"name": "WingLayer", "components": [{"type": "RectTransform"}]}
        ]}
    ]},
  {"name": "DailyBonusCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "WingLayer", "components": [{"type": "RectTransform"}]}]}
]})";

class WingAnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Load(kScene);
    world.Step();
    wings = world.Get<WingAnim>("GameController");
    ASSERT_NE(wings, nullptr);
  }
  std::size_t Coins(const char* layer) { return world.Find(layer)->ChildCount(); }
  // Counts plays by clip path, so other sounds in the audio record don't matter.
  int CoinSoundsPlayed() {
    const auto& played = world.Engine().GetAudio().played;
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [](auto& p) { return p.clipPath == "Audio/Coin-collect"; }));
  }
  // Runs frames until the game clock reaches t seconds after start; returns the most coins seen at once.
  std::size_t RunUntil(double start, double t, const char* layer, std::size_t most = 0) {
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise cost
    // one extra frame.
    while (world.Now() - start < t - 1e-9) {
      world.Step();
      most = std::max(most, Coins(layer));
    }
    return most;
  }

  ProfileWorld world;
  WingAnim* wings = nullptr;
};

constexpr const char* kMatchLayer = "MainCanvas/MatchPanel/WingLayer";
constexpr const char* kBonusLayer = "DailyBonusCanvas/WingLayer";

TEST_F(WingAnimTest, MatchFlightSpawnsPairsEveryFifthOfASecondAndFillsThePotAfterwards) {
  // SetUp has already run a frame, so times are measured from here and not from zero.
  const double start = world.Now();
  std::vector<double> spawnTimes;
  std::size_t spawned = 0;
  wings->WingsAnim();
  EXPECT_EQ(CoinSoundsPlayed(), 1);
  auto countNew = [&] {
    for (auto& child : world.Find(kMatchLayer)->Children()) {
      auto* move = child->GetComponent<MoveWing>();
      // Renaming a coin marks it as counted, since it stays in the layer for many frames. The zero
      // target is the middle of the match layer.
      if (move && move->targetPos == engine::Vec3{} && child->Name().find("#seen") == std::string::npos) {
        child->SetName(child->Name() + "#seen");
        ++spawned;
        // The two coins of a wave appear together, so a coin within 0.05 s of the last noted time
        // adds no new entry. Coins at 0.2, 0.2 and 0.4 s give the times 0.2 and 0.4.
        if (spawnTimes.empty() || world.Now() - start - spawnTimes.back() > 0.05) spawnTimes.push_back(world.Now() - start);
      }
    }
  };
  while (world.Now() - start < 1.05) {
    world.Step();
    countNew();
  }
  ASSERT_GE(spawnTimes.size(), 4u);
  // Waves are due at 0.2, 0.4, 0.6 and 0.8 s. The tolerance of 0.02 s is a little more than one
  // frame of 1/60 s.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(spawnTimes[i], 0.2 * (i + 1), 0.02) << "wave " << i;
  // Four waves make 8 coins. A fifth one due at about 1.0 s makes 10, and either count is
  // accepted.
  EXPECT_TRUE(spawned == 8 || spawned == 10) << spawned;

  // The pot must still be empty at about 1.05 s and filled by the first frame past 1.12 s, which
  // pins the end of the flight between the two checks.
  EXPECT_FALSE(world.Find("MainCanvas/MatchPanel/WingsBox")->ActiveSelf());
  RunUntil(start, 1.12, kMatchLayer);
  EXPECT_TRUE(world.Find("MainCanvas/MatchPanel/WingsBox")->ActiveSelf());
  EXPECT_FALSE(world.Find("MainCanvas/MatchPanel/EmptyBox")->ActiveSelf());
  EXPECT_FALSE(wings->IsInvoking(WingAnim::kInitWingsName));

  RunUntil(start, 3.0, kMatchLayer);
  EXPECT_EQ(Coins(kMatchLayer), 0u) << "every coin removes itself on arrival";
  // One sound covers the whole flight, not one per wave or coin.
  EXPECT_EQ(CoinSoundsPlayed(), 1);
}

TEST_F(WingAnimTest, WavesStartFromBothSidesTowardsTheMiddle) {
  // Spawns one wave directly, without the repeating call, so exactly two coins exist.
  wings->InitWings();
  auto& coins = world.Find(kMatchLayer)->Children();
  ASSERT_EQ(coins.size(), 2u);
  EXPECT_EQ(coins[0]->transform.localPosition, (engine::Vec3{-200.f, 75.f, 0.f}));
  EXPECT_EQ(coins[1]->transform.localPosition, (engine::Vec3{200.f, 75.f, 0.f}));
  EXPECT_EQ(coins[0]->GetComponent<MoveWing>()->targetPos, engine::Vec3{});

  world.Step();  // one frame of 1/60 s covers a tenth of the way
  // With the target at the origin, a tenth of the way leaves nine tenths of the start: -200
  // becomes -180 and 75 becomes 67.5.
  EXPECT_NEAR(coins[0]->transform.localPosition.x, -180.f, 1e-3f);
  EXPECT_NEAR(coins[0]->transform.localPosition.y, 67.5f, 1e-3f);
}

TEST_F(WingAnimTest, DailyBonusFlightHidesItsCanvasAfterwards) {
  const double start = world.Now();
  wings->DBWingsAnim();
  // Coins may already be arriving while others spawn, so the test looks at the highest count seen
  // along the way rather than the count at the end.
  const std::size_t most = RunUntil(start, 1.05, kBonusLayer);
  EXPECT_GE(most, 1u);
  EXPECT_TRUE(world.Find("DailyBonusCanvas")->ActiveSelf());
  RunUntil(start, 1.12, kBonusLayer);
  EXPECT_FALSE(world.Find("DailyBonusCanvas")->ActiveSelf());
  EXPECT_EQ(CoinSoundsPlayed(), 1);
}

TEST_F(WingAnimTest, DailyBonusCoinFliesFromTheMiddleUpToTheRight) {
  wings->InitDBWings();
  auto* coin = world.Find(kBonusLayer)->Child(0);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->transform.localPosition, engine::Vec3{});
  EXPECT_EQ(coin->GetComponent<MoveWing>()->targetPos, (engine::Vec3{320.f, 560.f, 0.f}));
}

TEST_F(WingAnimTest, CoinWithinOneUnitSnapsOntoItsTargetAndIsRemovedOnItsFirstFrame) {
  auto* layer = world.Find(kMatchLayer);
  auto* coin = world.Scene().CreateObject("Coin", layer);
  // The coin starts 0.6 to the right of its target and 0.8 below it: sqrt(0.36 + 0.64) = 1, right
  // at the snapping distance.
  coin->transform.localPosition = {10.6f, 20.f, 0.f};
  auto* move = coin->AddComponent<MoveWing>();
  move->targetPos = {10.f, 20.8f, 0.f};
  // The handle turns empty once the object is gone, while the raw pointer would dangle and must
  // not be used after the frame.
  engine::Ref<engine::GameObject> handle = coin;
  world.Step();
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace game
