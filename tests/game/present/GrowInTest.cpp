/*
 * Checks the short growth of a piece placed on the board, first on the real templates in a running
 * scene, then on the bare curve. A piece starts small, passes half its size by the middle of its
 * 0.2 s and must end on the template's exact scale, since a small error left by the curve would
 * stay on the board.
 */
#include "game/present/GrowIn.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

// The shipped letter and line templates, copied onto the board as the match driver does: each
// arrives within 0.2 seconds and then has exactly the scale it was made with.
TEST(GrowInTest, PlacedLettersAndLinesArriveWithinAFifthOfASecondAtTheirExactScale) {
  // Letters grow in both directions; with lengthOnly just y grows, so a line has its full width
  // from the first frame.
  struct Case {
    std::string prefab;
    bool lengthOnly;
  };
  const std::vector<Case> cases = {
      {"Prefabs/PlayerOne/s_image", false}, {"Prefabs/PlayerTwo/o_image", false}, {"Prefabs/vertline", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    testing::ProfileWorld world;
    // The cell is scaled by 1.5 so that the piece must keep its own local scale under a scaled
    // parent.
    world.Load(R"({"objects": [{"name": "Cell", "scale": [1.5, 1.5, 1]}]})");
    const engine::GameObject* prefab = world.Engine().GetResources().LoadTemplate(c.prefab);
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* piece = world.Scene().Instantiate(*prefab, world.Find("Cell"), engine::Vec3{}, 45.f);
    ASSERT_NE(piece, nullptr);
    // Read from the template, as the copy has already been made small at this point.
    const engine::Vec3 full = prefab->transform.localScale;

    // Drawn small from its very first frame.
    EXPECT_LT(piece->transform.localScale.y, full.y * 0.5f);
    if (c.lengthOnly) {
      EXPECT_EQ(piece->transform.localScale.x, full.x) << "a line only grows along its length";
    } else {
      EXPECT_LT(piece->transform.localScale.x, full.x * 0.5f);
    }

    world.Advance(0.1);
    EXPECT_GT(piece->transform.localScale.y, full.y * 0.5f) << "well on its way half-way through";
    world.Advance(0.1);
    // Compared without tolerance: at 0.2 s the scale has to be the stored one.
    EXPECT_EQ(piece->transform.localScale, full) << "exact at the end, not the curve's last value";
    EXPECT_TRUE(piece->GetComponent<GrowIn>()->Done());
    EXPECT_FLOAT_EQ(piece->transform.localRotation, 45.f) << "rotation and position are the driver's";
    EXPECT_EQ(piece->transform.localPosition, engine::Vec3{});
  }
}

TEST(GrowInTest, TheCurveStartsAtItsShareOvershootsWhenAskedAndEndsOnFull) {
  GrowIn pop;
  pop.from = 0.3f;
  pop.overshoot = 0.1f;
  EXPECT_FLOAT_EQ(pop.ShareAt(0.f), 0.3f);
  EXPECT_FLOAT_EQ(pop.ShareAt(1.f), 1.f);
  float peak = 0.f;
  // Samples the curve at 101 points. With an overshoot of 0.1 the peak has to rise clearly above
  // full size, past 1.03, but stay below 1.15.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, pop.ShareAt(static_cast<float>(i) / 100.f));
  EXPECT_GT(peak, 1.03f);
  EXPECT_LT(peak, 1.15f);

  // Left at its defaults, the curve starts from 0 and has no overshoot, so it must never shrink or
  // pass 1.
  GrowIn line;
  float last = line.ShareAt(0.f);
  EXPECT_FLOAT_EQ(last, 0.f);
  for (int i = 1; i <= 100; ++i) {
    const float share = line.ShareAt(static_cast<float>(i) / 100.f);
    EXPECT_GE(share, last) << "without overshoot it only grows";
    EXPECT_LE(share, 1.f);
    last = share;
  }
}

}  // namespace
}  // namespace game
