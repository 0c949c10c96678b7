/*
 * Checks a countdown that writes its remaining time into a label and hides the box around it at
 * the end. The fixture loads a small scene and runs one frame before it fetches the timer. A test
 * then starts the countdown, moves the game clock by frames or seconds, and reads back the label
 * text, the box's active flag and the pending tick.
 */
#include "game/present/RewardTimer.hpp"

#include <gtest/gtest.h>

#include "engine/ui/Text.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileWorld;

constexpr const char* kScene = R"({"objects": [
  {"name": "RewardVideo", "components": [{"type": "RectTransform"}],
    "children": [
      {"name": "RewardWingsAmt", "components": [{"type": "RectTransform"}],
        "children": [
          {"name": "TimeText", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "RewardTimer"}]}
        ]}
    ]}
]})";

class RewardTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Load(kScene);
    world.Step();
    timer = world.Get<RewardTimer>("RewardVideo/RewardWingsAmt/TimeText");
    ASSERT_NE(timer, nullptr);
  }
  std::string Label() { return world.Get<engine::Text>("RewardVideo/RewardWingsAmt/TimeText")->text; }
  bool BoxShown() { return world.Find("RewardVideo/RewardWingsAmt")->ActiveSelf(); }

  ProfileWorld world;
  RewardTimer* timer = nullptr;
};

struct TextCase {
  float seconds;
  const char* shown;
};

class RewardTimerTextTest : public RewardTimerTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RewardTimerTextTest, ShowsTheStartTimeAtOnce) {
  timer->StartCoundownTimer(GetParam().seconds);
  EXPECT_EQ(Label(), GetParam().shown);
}

// Fractions are cut off, not rounded, so 59.9 shows 59 seconds. Hours wrap at a full day: 90000 s
// is 25 h and shows 01. A start just below zero shows zeros, without a minus sign.
INSTANTIATE_TEST_SUITE_P(Times, RewardTimerTextTest,
                         ::testing::Values(TextCase{3725.f, "01:02:05"}, TextCase{0.f, "00:00:00"},
                                           TextCase{59.9f, "00:00:59"}, TextCase{60.f, "00:01:00"},
                                           TextCase{86399.f, "23:59:59"}, TextCase{90000.f, "01:00:00"},
                                           TextCase{-0.2f, "00:00:00"}));

TEST_F(RewardTimerTest, ZeroHidesTheBoxOnTheFirstTickAndStops) {
  timer->StartCoundownTimer(0.f);
  world.Step();
  EXPECT_FALSE(BoxShown());
  EXPECT_FALSE(timer->IsInvoking(RewardTimer::kTickName));
  EXPECT_EQ(Label(), "00:00:00");
}

TEST_F(RewardTimerTest, CountsDownWithGameTimeAndEndsAtZero) {
  timer->StartCoundownTimer(3.f);
  // 3 - 0.5 leaves 2.5 s, shown as 2. After 2.4 s more about 0.1 s is left, so the box must still
  // be there; the next 0.2 s passes zero.
  world.Advance(0.5);
  EXPECT_EQ(Label(), "00:00:02");
  EXPECT_NEAR(timer->startTime, 2.5f, 0.001f);
  world.Advance(2.4);
  EXPECT_TRUE(BoxShown());
  world.Advance(0.2);
  EXPECT_FALSE(BoxShown());
  EXPECT_EQ(Label(), "00:00:00");
  EXPECT_FALSE(timer->IsInvoking(RewardTimer::kTickName));
}

TEST_F(RewardTimerTest, RestartOnlyReplacesTheTime) {
  timer->StartCoundownTimer(10.f);
  world.Advance(1.0);
  timer->StartCoundownTimer(100.f);
  EXPECT_EQ(Label(), "00:01:40");
  const float before = timer->startTime;
  // One frame takes 1/60 s off. If the second start had added another tick beside the first, the
  // frame would take off 2/60 s.
  world.Step();
  const float perFrame = before - timer->startTime;
  EXPECT_NEAR(perFrame, 1.f / 60.f, 1e-4f) << "two ticks would count twice as fast";
}

}  // namespace
}  // namespace game
