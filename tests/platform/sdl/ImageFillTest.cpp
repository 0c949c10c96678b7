/*
 * Checks the shapes that ImageFill returns for partly filled images, in a unit box with y up. The
 * radial tests mostly measure a fan by its area and centroid instead of listing its points, so
 * they hold however the outline is split into triangles. Each triangle joins the first point, the
 * hub, to two neighbouring points after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/ImageFill.hpp"

namespace platform::sdl {
namespace {

// Area of the fan (shoelace over its triangles) in the unit box.
float FanArea(const std::vector<engine::Vec2>& fan) {
  float area = 0.f;
  // Writing i + 1 < size() keeps an empty fan from wrapping the unsigned count; fewer than three
  // points give area 0.
  for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
    const engine::Vec2 a = fan[i] - fan[0];
    const engine::Vec2 b = fan[i + 1] - fan[0];
    area += std::abs(a.x * b.y - a.y * b.x) / 2.f;
  }
  return area;
}

// Averages the triangle centres weighted by area, since a plain mean would lean towards wherever
// the points are dense. A fan without area gives the box centre, which fails both side checks of
// the quarter test.
engine::Vec2 Centroid(const std::vector<engine::Vec2>& fan) {
  engine::Vec2 sum;
  float total = 0.f;
  for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
    const engine::Vec2 a = fan[i] - fan[0];
    const engine::Vec2 b = fan[i + 1] - fan[0];
    const float area = std::abs(a.x * b.y - a.y * b.x) / 2.f;
    const engine::Vec2 centre = (fan[0] + fan[i] + fan[i + 1]) * (1.f / 3.f);
    sum = sum + centre * area;
    total += area;
  }
  return total > 0.f ? sum * (1.f / total) : engine::Vec2{0.5f, 0.5f};
}

TEST(ImageFillTest, EveryEighthOfATurnShowsThatShareOfTheBox) {
  // Corners are at eighths of a turn from every origin, so the shown area is exactly the amount.
  for (int origin = 0; origin < 4; ++origin)
    for (bool clockwise : {true, false})
      for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.f})
        EXPECT_NEAR(FanArea(ImageFill::RadialFan(amount, origin, clockwise)), amount, 1e-4)
            << "origin " << origin << (clockwise ? " clockwise " : " counter-clockwise ") << amount;
}

TEST(ImageFillTest, TheFanStaysOnTheBoxAndStartsAtTheOrigin) {
  // Indexed by origin: middle of the bottom, right, top and left edge.
  const engine::Vec2 starts[] = {{0.5f, 0.f}, {1.f, 0.5f}, {0.5f, 1.f}, {0.f, 0.5f}};
  for (int origin = 0; origin < 4; ++origin) {
    const auto fan = ImageFill::RadialFan(0.6f, origin, true);
    // Stops here on a short fan, because fan[1] is read next.
    ASSERT_GE(fan.size(), 3u);
    EXPECT_NEAR(fan[1].x, starts[origin].x, 1e-5);
    EXPECT_NEAR(fan[1].y, starts[origin].y, 1e-5);
    // Skips the hub, which need not lie on an edge.
    for (std::size_t i = 1; i < fan.size(); ++i) {
      const bool onEdge = std::abs(fan[i].x) < 1e-5 || std::abs(fan[i].x - 1) < 1e-5 || std::abs(fan[i].y) < 1e-5 ||
                          std::abs(fan[i].y - 1) < 1e-5;
      EXPECT_TRUE(onEdge) << "point " << i << " of origin " << origin;
    }
  }
}

struct QuarterCase {
  int origin;
  bool clockwise;
  engine::Vec2 side;  // sign of the shown quarter's centre relative to the box centre
};

TEST(ImageFillTest, AQuarterSweepsTheWayTheScreenShowsClockwise) {
  // From the bottom clockwise (as seen, y up) the sweep goes to the left; from the top to the right.
  const QuarterCase cases[] = {
      {0, true, {-1, -1}}, {0, false, {1, -1}}, {1, true, {1, -1}}, {1, false, {1, 1}},
      {2, true, {1, 1}},   {2, false, {-1, 1}}, {3, true, {-1, 1}}, {3, false, {-1, -1}},
  };
  for (const auto& c : cases) {
    const engine::Vec2 centre = Centroid(ImageFill::RadialFan(0.25f, c.origin, c.clockwise));
    // Multiplying by the expected sign makes one comparison serve both directions. Origin 0
    // clockwise fills the lower-left quarter, centred at (0.25, 0.25): (0.25 - 0.5) * -1 = 0.25,
    // above the 0.05 margin.
    EXPECT_GT((centre.x - 0.5f) * c.side.x, 0.05f) << c.origin << " " << c.clockwise;
    EXPECT_GT((centre.y - 0.5f) * c.side.y, 0.05f) << c.origin << " " << c.clockwise;
  }
}

TEST(ImageFillTest, NothingShowsForNothingAndOutOfRangeAmountsAreClamped) {
  EXPECT_TRUE(ImageFill::RadialFan(0.f, 0, true).empty());
  EXPECT_TRUE(ImageFill::RadialFan(-1.f, 0, true).empty());
  // NaN fails every ordered comparison, so a plain "amount <= 0" test would not catch it.
  EXPECT_TRUE(ImageFill::RadialFan(std::nanf(""), 0, true).empty());
  EXPECT_NEAR(FanArea(ImageFill::RadialFan(7.f, 2, false)), 1.f, 1e-4);
}

TEST(ImageFillTest, AxisFillsGrowFromTheirOrigin) {
  EXPECT_EQ(ImageFill::Horizontal(0.25f, 0), (engine::Rect{0, 0, 0.25f, 1}));
  // Origin 1 grows from the far side, so the rectangle starts at 1 - 0.25 = 0.75.
  EXPECT_EQ(ImageFill::Horizontal(0.25f, 1), (engine::Rect{0.75f, 0, 0.25f, 1}));
  EXPECT_EQ(ImageFill::Vertical(0.25f, 0), (engine::Rect{0, 0, 1, 0.25f}));
  EXPECT_EQ(ImageFill::Vertical(0.25f, 1), (engine::Rect{0, 0.75f, 1, 0.25f}));
  EXPECT_EQ(ImageFill::Vertical(2.f, 0), (engine::Rect{0, 0, 1, 1}));
}

}  // namespace
}  // namespace platform::sdl
