#include "game/present/SRottateLook.hpp"

#include <gtest/gtest.h>

#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

TEST(SRottateLookTest, SpinsClockwiseAtItsSpeed) {
  testing::ProfileWorld world;
  world.Load(R"({"objects": [
    {"name": "Default", "components": [{"type": "SRottateLook"}]},
    {"name": "Fast", "components": [{"type": "SRottateLook", "speed": 120}]}
  ]})");
  world.Advance(1.0);
  // Counter-clockwise is positive, so clockwise shows as a falling angle.
  EXPECT_NEAR(world.Find("Default")->transform.localRotation, -50.f, 0.1f);
  EXPECT_NEAR(world.Find("Fast")->transform.localRotation, -120.f, 0.1f);
}

}  // namespace
}  // namespace game
