/*
 * Checks how positions and rectangles move between window points or finger fractions, which run
 * from the top left, and engine pixels, which run from the lower left. A mapping is built from a
 * window size in points and a drawable size in pixels; their ratio on each axis scales a point
 * before its height is flipped against the drawable. The letterbox tests cover a separate step,
 * which fits a reference aspect into a screen and returns the box in that screen's own units.
 */
#include <gtest/gtest.h>

#include "platform/sdl/Letterbox.hpp"
#include "platform/sdl/ScreenMapping.hpp"

namespace platform::sdl {
namespace {

struct PointCase {
  const char* name;
  engine::Vec2 window;    // points
  engine::Vec2 drawable;  // pixels
  engine::Vec2 sdlPoint;  // window points, top-left origin
  engine::Vec2 expected;  // engine pixels, lower-left origin
};

// With uneven density each axis has its own scale: 600 / 400 = 1.5 and 1000 / 800 = 1.25, so (200,
// 200) becomes 200 * 1.5 = 300 across and 1000 - 200 * 1.25 = 750 up.
TEST(ScreenMappingTest, WindowPointsBecomeDrawablePixelsFromTheLowerLeft) {
  const PointCase cases[] = {
      {"top-left corner", {405, 720}, {405, 720}, {0, 0}, {0, 720}},
      {"bottom-right corner", {405, 720}, {405, 720}, {405, 720}, {405, 0}},
      {"a point inside", {405, 720}, {405, 720}, {100, 600}, {100, 120}},
      {"high density doubles", {405, 720}, {810, 1440}, {100, 600}, {200, 240}},
      {"uneven density per axis", {400, 800}, {600, 1000}, {200, 200}, {300, 750}},
  };
  for (const auto& c : cases) {
    const ScreenMapping mapping(c.window, c.drawable);
    const engine::Vec2 got = mapping.FromWindowPoint(c.sdlPoint.x, c.sdlPoint.y);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.name;
  }
}

// The flip uses pixels, not points: 0.25 * 810 = 202.5 across and 1440 - 0.75 * 1440 = 360 up.
TEST(ScreenMappingTest, FingersAreFractionsOfTheWholeDrawableFromTheTop) {
  const ScreenMapping mapping({405, 720}, {810, 1440});
  const struct {
    engine::Vec2 finger;
    engine::Vec2 expected;
  } cases[] = {{{0, 0}, {0, 1440}}, {{1, 1}, {810, 0}}, {{0.25f, 0.75f}, {202.5f, 360}}};
  for (const auto& c : cases) {
    const engine::Vec2 got = mapping.FromFinger(c.finger.x, c.finger.y);
    EXPECT_FLOAT_EQ(got.x, c.expected.x);
    EXPECT_FLOAT_EQ(got.y, c.expected.y);
  }
}

TEST(ScreenMappingTest, AMouseAndAFingerOnTheSameSpotAgree) {
  const ScreenMapping mapping({405, 720}, {810, 1440});
  const engine::Vec2 mouse = mapping.FromWindowPoint(81, 540);
  // The same spot as fractions, 0.2 and 0.75. Both routes should reach (162, 360), with a
  // tolerance because the divisions round.
  const engine::Vec2 finger = mapping.FromFinger(81.f / 405.f, 540.f / 720.f);
  EXPECT_NEAR(mouse.x, finger.x, 1e-3);
  EXPECT_NEAR(mouse.y, finger.y, 1e-3);
}

// A zero window size cannot be divided by, so the density falls back to 1 and the flip still uses
// the drawable: 500 - 20 = 480.
TEST(ScreenMappingTest, AnUnknownWindowSizeMeansOnePixelPerPoint) {
  const ScreenMapping mapping({0, 0}, {300, 500});
  EXPECT_EQ(mapping.PixelDensity(), (engine::Vec2{1, 1}));
  EXPECT_FLOAT_EQ(mapping.FromWindowPoint(10, 20).y, 480.f);
}

TEST(ScreenMappingTest, EngineRectsFlipToTopLeftAndRoundOutwards) {
  const ScreenMapping mapping({100, 200}, {100, 200});
  // Lower-left at (10, 20), 30 wide, 40 high: its top edge is at 60 from the bottom, 140 from the top.
  EXPECT_EQ(mapping.ToPixelRect({10, 20, 30, 40}), (PixelRect{10, 140, 30, 40}));
  // Fractions grow the rectangle so it covers every pixel it touches.
  EXPECT_EQ(mapping.ToPixelRect({10.5f, 20.5f, 10.f, 10.f}), (PixelRect{10, 169, 11, 11}));
  // Two rectangles that share an edge share it in pixels too: no gap between neighbours.
  const PixelRect lower = mapping.ToPixelRect({0, 0, 50, 33.3f});
  // The shared edge lies 166.7 from the top. The lower rectangle starts at 166 and the upper one
  // ends at 167, so they overlap by one row.
  const PixelRect upper = mapping.ToPixelRect({0, 33.3f, 50, 33.3f});
  EXPECT_GE(upper.y + upper.h, lower.y);
}

struct LetterboxCase {
  const char* name;
  engine::Vec2 screen;
  engine::Rect expected;
};

// Height sets the width: a 1024 high tablet gets 1024 * 720 / 1280 = 576, leaving (768 - 576) / 2
// = 96 on each side. A window narrower than the reference is used whole, without bars above or
// below.
TEST(LetterboxTest, WiderWindowsGetBarsAndLongerOnesAreFilled) {
  const LetterboxCase cases[] = {
      {"exact reference", {720, 1280}, {0, 0, 720, 1280}},
      {"same aspect, smaller", {405, 720}, {0, 0, 405, 720}},
      {"wider window: bars left and right", {1000, 1280}, {140, 0, 720, 1280}},
      {"taller window: filled, the canvas grows", {720, 1600}, {0, 0, 720, 1600}},
      {"landscape window", {1280, 720}, {(1280 - 405) / 2.f, 0, 405, 720}},
      {"tablet", {768, 1024}, {96, 0, 576, 1024}},
      {"high density", {810, 1440}, {0, 0, 810, 1440}},
  };
  for (const auto& c : cases) {
    const engine::Rect box = Letterbox(c.screen, {720, 1280});
    EXPECT_NEAR(box.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(box.y, c.expected.y, 1e-3) << c.name;
    EXPECT_NEAR(box.width, c.expected.width, 1e-3) << c.name;
    EXPECT_NEAR(box.height, c.expected.height, 1e-3) << c.name;
    // Never past the window, and never narrower than the reference's aspect allows.
    EXPECT_LE(box.x + box.width, c.screen.x + 1e-3f) << c.name;
    EXPECT_LE(box.y + box.height, c.screen.y + 1e-3f) << c.name;
    EXPECT_LE(box.width / box.height, 720.f / 1280.f + 1e-4f) << c.name;
  }
}

// A zero size has no aspect to divide by, so the screen comes back unchanged, even when it is
// empty itself.
TEST(LetterboxTest, NoReferenceOrNoScreenIsTheWholeScreen) {
  EXPECT_EQ(Letterbox({300, 400}, {0, 0}), (engine::Rect{0, 0, 300, 400}));
  EXPECT_EQ(Letterbox({0, 0}, {720, 1280}), (engine::Rect{0, 0, 0, 0}));
}

}  // namespace
}  // namespace platform::sdl
