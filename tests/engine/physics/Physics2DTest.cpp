/*
 * Checks which BoxCollider2D lies under a world point: how transforms, size and offset shape its
 * box, and which collider comes first where several overlap. The more recently created collider is
 * on top, so the order of the Box calls in a test is part of what it checks. Colliders that are
 * hidden or disabled take no part.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "support/engine/MiniWorld.hpp"

namespace {

using engine::BoxCollider2D;
using engine::GameObject;
using engine::Physics2D;
using engine::Vec2;

class Physics2DTest : public ::testing::Test {
 protected:
  // The position is local to the parent, or in world units without one. Size and offset keep their
  // defaults, a unit box centred on the object.
  BoxCollider2D* Box(const std::string& name, Vec2 position, GameObject* parent = nullptr) {
    auto* object = world.scene.CreateObject(name, parent);
    object->transform.localPosition = {position.x, position.y, 0.f};
    return object->AddComponent<BoxCollider2D>();
  }
  // A miss gives an empty string instead of null, so hits and misses can be compared in the same
  // way.
  const char* HitName(Vec2 point) const {
    auto* hit = Physics2D::OverlapPoint(world.scene, point);
    return hit ? hit->Owner().Name().c_str() : "";
  }

  enginetest::MiniWorld world;
};

TEST_F(Physics2DTest, ScaledParentScalesTheBox) {
  // A board scaled by 2 at (10, 0): a unit cell at local (1, 0) covers world x 11..13, y -1..1.
  auto* board = world.scene.CreateObject("Board");
  board->transform.localPosition = {10.f, 0.f, 0.f};
  board->transform.localScale = {2.f, 2.f, 1.f};
  Box("Cell", {1.f, 0.f}, board)->Owner().SetTag("Cell");
  struct Case {
    Vec2 point;
    bool hit;
  };
  // The points are world positions. The last one, (1, 0), is the cell's local position and must
  // miss; the others lie just inside or outside the edges at 11, 13 and 1.
  for (const Case& c : {Case{{12.f, 0.f}, true}, Case{{11.1f, 0.9f}, true}, Case{{12.9f, -0.9f}, true},
                        Case{{10.9f, 0.f}, false}, Case{{12.f, 1.1f}, false}, Case{{1.f, 0.f}, false}}) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.point.x, c.point.y}));
    auto* hit = Physics2D::OverlapPoint(world.scene, c.point);
    EXPECT_EQ(hit != nullptr, c.hit);
    if (hit) {
      EXPECT_TRUE(hit->Owner().CompareTag("Cell"));
    }
  }
}

TEST_F(Physics2DTest, SizeOffsetAndRotationShapeTheBounds) {
  auto* box = Box("Bar", {0.f, 0.f});
  box->size = {4.f, 1.f};
  box->offset = {1.f, 0.f};
  box->Owner().transform.localRotation = 90.f;  // the bar now stands upright, its offset turned to +y
  // Before the turn the box covers x -1..3 and y -0.5..0.5. Turned by 90 degrees its centre moves
  // from (1, 0) to (0, 1), so it covers x -0.5..0.5 and y -1..3: corner (-0.5, -1), size 1 x 4.
  const engine::Rect bounds = box->WorldBounds();
  EXPECT_NEAR(bounds.x, -0.5f, 1e-5f);
  EXPECT_NEAR(bounds.y, -1.f, 1e-5f);
  EXPECT_NEAR(bounds.width, 1.f, 1e-5f);
  EXPECT_NEAR(bounds.height, 4.f, 1e-5f);
}

TEST_F(Physics2DTest, LastCreatedWinsWhereCollidersOverlap) {
  Box("Cell", {0.f, 0.f});
  Box("Piece", {0.f, 0.f});
  Box("Far", {5.f, 5.f});
  EXPECT_STREQ(HitName({0.f, 0.f}), "Piece");
  // Tree order does not matter: the cell moved to the end is still the older one.
  world.scene.Find("Cell")->SetParent(world.scene.Find("Far"));
  // Far stands at (5, 5), so this local position puts the cell back at the world origin, beneath
  // the piece again.
  world.scene.Find("Cell")->transform.localPosition = {-5.f, -5.f, 0.f};
  EXPECT_STREQ(HitName({0.f, 0.f}), "Piece");
}

TEST_F(Physics2DTest, HiddenAndDisabledCollidersAreIgnored) {
  Box("Cell", {0.f, 0.f});
  // Both are newer than the cell and would win if they counted.
  Box("Hidden", {0.f, 0.f})->Owner().SetActive(false);
  Box("Disabled", {0.f, 0.f})->enabled = false;
  EXPECT_STREQ(HitName({0.f, 0.f}), "Cell");
  EXPECT_STREQ(HitName({3.f, 0.f}), "");
}

TEST_F(Physics2DTest, OverlapPointAllListsTopmostFirst) {
  Box("A", {0.f, 0.f});
  Box("B", {0.4f, 0.f});
  Box("C", {0.8f, 0.f});
  std::vector<std::string> names;
  // x = 0.45 lies in each box: A ends at 0.5, B starts at -0.1 and C at 0.3.
  for (auto* hit : Physics2D::OverlapPointAll(world.scene, {0.45f, 0.f})) names.push_back(hit->Owner().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_TRUE(Physics2D::OverlapPointAll(world.scene, {9.f, 9.f}).empty());
}

// The copy lands exactly on its template, which stays in the scene, so age alone decides the hit.
TEST_F(Physics2DTest, InstantiatedCopyIsNewerThanItsTemplate) {
  auto* original = Box("Piece", {0.f, 0.f});
  GameObject* copy = world.scene.Instantiate(original->Owner());
  copy->SetName("Copy");
  EXPECT_STREQ(HitName({0.f, 0.f}), "Copy");
}

}  // namespace
