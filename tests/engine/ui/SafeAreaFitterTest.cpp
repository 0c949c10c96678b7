#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/ui/SafeAreaFitter.hpp"
#include "support/engine/UiWorld.hpp"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::SafeAreaFitter;
using engine::Vec2;

// A safe-area panel directly under a default canvas; info lines are captured.
class SafeAreaFitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Info) lines.emplace_back(line);
    });
    auto* panel = world.scene.CreateObject("SafeArea", world.MakeCanvas("Canvas"));
    box = panel->AddComponent<RectTransform>();
    box->sizeDelta = {0.f, 0.f};
    fitter = panel->AddComponent<SafeAreaFitter>();
  }
  void TearDown() override { engine::Log::Reset(); }

  enginetest::UiWorld world;
  RectTransform* box = nullptr;
  SafeAreaFitter* fitter = nullptr;
  std::vector<std::string> lines;
};

// A tall phone: the canvas keeps its 720 units of width, scaled by 1.5, and grows to 1560 units
// of height, filling the 2340 pixels.
constexpr Vec2 kTallPhone{1080.f, 2340.f};
// A wide tablet: the 720 x 1280 canvas scales by 1.5 to 1080 x 1920 and sits in the middle of the
// 1440 pixels of width, with bars of 180 left and right.
constexpr Vec2 kWideTablet{1440.f, 1920.f};

TEST_F(SafeAreaFitterTest, NotchedPhoneGetsAnchorsInsideTheNotchAndTheHomeBar) {
  ASSERT_TRUE(fitter->Apply({0.f, 300.f, 1080.f, 1800.f}, kTallPhone));
  EXPECT_FLOAT_EQ(box->anchorMin.x, 0.f);
  EXPECT_FLOAT_EQ(box->anchorMin.y, 200.f / 1560.f);   // 300 / 1.5 canvas units up
  EXPECT_FLOAT_EQ(box->anchorMax.x, 1.f);
  EXPECT_FLOAT_EQ(box->anchorMax.y, 1400.f / 1560.f);  // 2100 / 1.5
  EXPECT_EQ(lines, std::vector<std::string>{
                       "New safe area applied to SafeArea: x=0, y=300, w=1080, h=1800 on full extents w=1080, h=2340"});
}

TEST_F(SafeAreaFitterTest, SafeAreaReachingIntoTheLetterboxIsClampedToTheCanvas) {
  ASSERT_TRUE(fitter->Apply({90.f, 0.f, 1260.f, 1920.f}, kWideTablet));
  EXPECT_EQ(box->anchorMin, (Vec2{0.f, 0.f}));
  EXPECT_EQ(box->anchorMax, (Vec2{1.f, 1.f}));
}

TEST_F(SafeAreaFitterTest, SafeAreaInsideTheCanvasBecomesFractionsOfIt) {
  // A screen of the canvas's own shape: pixels are canvas units times 1.5.
  const Vec2 screen{1080.f, 1920.f};
  ASSERT_TRUE(fitter->Apply({54.f, 96.f, 972.f, 1728.f}, screen));
  EXPECT_FLOAT_EQ(box->anchorMin.x, 0.05f);
  EXPECT_FLOAT_EQ(box->anchorMin.y, 0.05f);
  EXPECT_FLOAT_EQ(box->anchorMax.x, 0.95f);
  EXPECT_FLOAT_EQ(box->anchorMax.y, 0.95f);
  const Rect onScreen = box->ScreenRect(screen);
  EXPECT_FLOAT_EQ(onScreen.y, 96.f);
  EXPECT_FLOAT_EQ(onScreen.height, 1728.f);
}

TEST_F(SafeAreaFitterTest, FractionalPixelsAreLoggedAsWholeNumbers) {
  fitter->Apply({0.4f, 10.6f, 719.5f, 1200.f}, {720.f, 1280.f});
  EXPECT_EQ(lines, std::vector<std::string>{
                       "New safe area applied to SafeArea: x=0, y=11, w=720, h=1200 on full extents w=720, h=1280"});
}

TEST_F(SafeAreaFitterTest, UnchangedRectIsNotAppliedTwice) {
  const Rect safe{0.f, 60.f, 720.f, 1160.f};
  EXPECT_TRUE(fitter->Apply(safe, {720.f, 1280.f}));
  box->anchorMin = {0.3f, 0.3f};
  EXPECT_FALSE(fitter->Apply(safe, {720.f, 1280.f}));
  EXPECT_EQ(box->anchorMin, (Vec2{0.3f, 0.3f}));
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(fitter->Apply({0.f, 0.f, 720.f, 1280.f}, {720.f, 1280.f}));
  EXPECT_EQ(fitter->LastApplied(), (Rect{0.f, 0.f, 720.f, 1280.f}));
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(SafeAreaFitterTest, AnAllZeroSafeAreaCountsAsAlreadyApplied) {
  EXPECT_FALSE(fitter->Apply({}, {720.f, 1280.f}));
  EXPECT_TRUE(lines.empty());
}

TEST_F(SafeAreaFitterTest, CopyFitsItsOwnObject) {
  fitter->Apply({0.f, 60.f, 720.f, 1160.f}, {720.f, 1280.f});
  auto* copy = world.scene.Instantiate(fitter->Owner(), fitter->Owner().Parent());
  auto* copied = copy->GetComponent<SafeAreaFitter>();
  EXPECT_EQ(copied->LastApplied(), Rect{});
  EXPECT_TRUE(copied->Apply({0.f, 60.f, 720.f, 1160.f}, {720.f, 1280.f}));
}

}  // namespace
