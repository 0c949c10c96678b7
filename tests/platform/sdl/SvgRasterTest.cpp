#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/SvgRaster.hpp"

namespace platform::sdl {
namespace {

TEST(SvgRasterTest, BucketsAreAtLeastTheSizeAskedAndAtMostAStepAbove) {
  for (float pixels : {17.f, 33.f, 64.f, 99.f, 100.f, 101.f, 250.5f, 1000.f, 3000.f}) {
    const int bucket = SvgRaster::Bucket(pixels);
    EXPECT_GE(static_cast<float>(bucket), pixels) << pixels;
    EXPECT_LE(static_cast<float>(bucket), std::ceil(pixels * SvgRaster::kStep) + 1.f) << pixels;
  }
}

TEST(SvgRasterTest, SmallAndOddSizesGetTheSmallestAndHugeOnesTheLargest) {
  EXPECT_EQ(SvgRaster::Bucket(0.f), SvgRaster::kSmallest);
  EXPECT_EQ(SvgRaster::Bucket(-5.f), SvgRaster::kSmallest);
  EXPECT_EQ(SvgRaster::Bucket(std::nanf("")), SvgRaster::kSmallest);
  EXPECT_EQ(SvgRaster::Bucket(3.f), SvgRaster::kSmallest);
  EXPECT_EQ(SvgRaster::Bucket(1e9f), SvgRaster::kLargest);
}

TEST(SvgRasterTest, NearbySizesShareARasterSoSmallChangesDoNotRedraw) {
  // A pulsing button (a few percent) or a one-pixel resize stays on one step.
  const SvgRasterSize base = SvgRaster::For({100, 100}, {90, 90});
  EXPECT_FALSE(SvgRaster::NeedsLarger(base, {91, 91}));
  // Even a raster that was made exactly to size takes a little growth.
  const SvgRasterSize exact{40, 40};
  EXPECT_FALSE(SvgRaster::NeedsLarger(exact, {41, 41}));
  EXPECT_TRUE(SvgRaster::NeedsLarger(exact, {43, 40}));
  EXPECT_TRUE(SvgRaster::NeedsLarger(exact, {40, 43}));
  // Past the step the picture is rasterised again, larger, and the new raster covers the need.
  EXPECT_TRUE(SvgRaster::NeedsLarger(base, {180, 180}));
  EXPECT_FALSE(SvgRaster::NeedsLarger(SvgRaster::For({100, 100}, {180, 180}), {180, 180}));
  // Shrinking never asks for a new raster.
  EXPECT_FALSE(SvgRaster::NeedsLarger(base, {20, 20}));
}

struct SizeCase {
  const char* name;
  engine::Vec2 intrinsic;
  engine::Vec2 onScreen;
};

TEST(SvgRasterTest, TheRasterCoversTheDrawnBoxAndKeepsThePicturesAspect) {
  const SizeCase cases[] = {
      {"square drawn square", {100, 100}, {46, 46}},
      {"square on a high-density window", {100, 100}, {92, 92}},
      {"wide picture drawn wide", {400, 100}, {300, 75}},
      {"tall picture drawn tall", {100, 300}, {40, 120}},
      {"square stretched wide", {100, 100}, {200, 50}},
      {"wide picture squeezed tall", {400, 100}, {100, 100}},
  };
  for (const auto& c : cases) {
    const SvgRasterSize size = SvgRaster::For(c.intrinsic, c.onScreen);
    EXPECT_GE(static_cast<float>(size.width) + 0.5f, c.onScreen.x) << c.name;
    EXPECT_GE(static_cast<float>(size.height) + 0.5f, c.onScreen.y) << c.name;
    EXPECT_NEAR(static_cast<float>(size.width) / static_cast<float>(size.height), c.intrinsic.x / c.intrinsic.y,
                0.05f) << c.name;
    // Not wastefully large: within a step of what the longer needed side asks.
    const float needed = std::max(c.onScreen.x / c.intrinsic.x, c.onScreen.y / c.intrinsic.y) *
                         std::max(c.intrinsic.x, c.intrinsic.y);
    EXPECT_LE(static_cast<float>(std::max(size.width, size.height)), needed * SvgRaster::kStep + 2.f) << c.name;
  }
}

TEST(SvgRasterTest, APictureWithoutASizeIsTreatedAsSquare) {
  const SvgRasterSize size = SvgRaster::For({0, 0}, {50, 50});
  EXPECT_EQ(size.width, size.height);
  EXPECT_GE(size.width, 50);
}

}  // namespace
}  // namespace platform::sdl
