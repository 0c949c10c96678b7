/*
 * Checks how a Camera maps screen points to world positions and back, which rectangle of the
 * screen it looks through, and which camera a scene treats as the main one. The expected numbers
 * come from the fixture: the camera stands at (1, -2) and its orthographicSize of 8.13 is half the
 * visible height in world units. Screen y grows upwards here, so (0, 0) is the lower left corner.
 */
#include <gtest/gtest.h>

#include "engine/scene/Camera.hpp"
#include "support/engine/MiniWorld.hpp"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* object = world.scene.CreateObject("Main Camera");
    // Away from the origin, so a mapping that loses the camera's position gives wrong numbers. The
    // depth of -10 must not show in results: ScreenToWorld is expected to return z = 0.
    object->transform.localPosition = {1.f, -2.f, -10.f};
    camera = object->AddComponent<Camera>();
    camera->orthographicSize = 8.13f;
  }

  enginetest::MiniWorld world;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenToWorldAndBackOnPortraitAndLandscapeScreens) {
  // With no reference size the camera looks through the whole screen.
  camera->referenceSize = {0.f, 0.f};
  struct Case {
    Vec2 screen;
    float halfWidth;  // orthographicSize times the aspect
  };
  // The visible height stays 2 x 8.13 = 16.26 on both screens and the width follows the aspect:
  // half of it is 8.13 x 0.5625 = 4.57 in portrait and 8.13 x 1.78 = 14.45 in landscape.
  for (const Case& c : {Case{{720.f, 1280.f}, 8.13f * 720.f / 1280.f}, Case{{1920.f, 1080.f}, 8.13f * 1920.f / 1080.f}}) {
    SCOPED_TRACE(c.screen.x);
    const Vec3 centre = camera->ScreenToWorld(c.screen * 0.5f, c.screen);
    EXPECT_FLOAT_EQ(centre.x, 1.f);
    EXPECT_FLOAT_EQ(centre.y, -2.f);
    EXPECT_EQ(centre.z, 0.f);
    const Vec3 corner = camera->ScreenToWorld({0.f, 0.f}, c.screen);
    EXPECT_NEAR(corner.x, 1.f - c.halfWidth, 1e-4f);
    EXPECT_NEAR(corner.y, -2.f - 8.13f, 1e-4f);
    const Vec3 top = camera->ScreenToWorld(c.screen, c.screen);
    EXPECT_NEAR(top.y, -2.f + 8.13f, 1e-4f);
    // There and back must give the same pixel, within a hundredth to allow for float rounding.
    for (Vec2 p : {Vec2{0.f, 0.f}, Vec2{100.f, 900.f}, c.screen, Vec2{c.screen.x * 0.3f, c.screen.y * 0.7f}}) {
      const Vec2 back = camera->WorldToScreen(camera->ScreenToWorld(p, c.screen), c.screen);
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
  }
}

struct ViewCase {
  const char* name;
  Vec2 screen;
  engine::Rect view;  // the canvases' rectangle on that screen
};

// The camera shares the canvases' rectangle: between the bars of a wide screen, the whole of a
// tall one. Its aspect is the rectangle's, its edges map to the edges of the visible scene, and a
// point and its world position map back to each other.
TEST_F(CameraTest, TheViewIsTheCanvasRectangleOnEveryScreen) {
  // The rectangle keeps 9:16 on screens wider than that and is centred. At 1280 x 720 its width is
  // 720 x 9 / 16 = 405 and the bars are (1280 - 405) / 2 = 437.5; at 768 x 1024 it is 576 wide
  // with bars of 96. The 9:20 screen is narrower than 9:16 and is used whole.
  const ViewCase cases[] = {
      {"9:16", {720, 1280}, {0, 0, 720, 1280}},
      {"landscape", {1280, 720}, {437.5f, 0, 405, 720}},
      {"3:4", {768, 1024}, {96, 0, 576, 1024}},
      {"9:20", {1080, 2400}, {0, 0, 1080, 2400}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Rect view = camera->ViewRect(c.screen);
    EXPECT_NEAR(view.x, c.view.x, 1e-3f);
    EXPECT_NEAR(view.width, c.view.width, 1e-3f);
    EXPECT_NEAR(view.height, c.view.height, 1e-3f);
    const Vec2 size = camera->ViewSize(c.screen);
    EXPECT_NEAR(size.y, 2.f * 8.13f, 1e-4f);
    EXPECT_NEAR(size.x / size.y, c.view.width / c.view.height, 1e-4f);
    // Pixels of the rectangle's height over the visible world height: 1280 / 16.26 is about 78.7
    // on the first screen.
    EXPECT_NEAR(camera->PixelsPerUnit(c.screen), c.view.height / (2.f * 8.13f), 1e-3f);

    const Vec3 lowerLeft = camera->ScreenToWorld({c.view.x, c.view.y}, c.screen);
    EXPECT_NEAR(lowerLeft.x, 1.f - size.x / 2.f, 1e-4f);
    EXPECT_NEAR(lowerLeft.y, -2.f - 8.13f, 1e-4f);
    const Vec3 centre = camera->ScreenToWorld({c.view.x + c.view.width / 2.f, c.view.y + c.view.height / 2.f}, c.screen);
    EXPECT_NEAR(centre.x, 1.f, 1e-4f);
    EXPECT_NEAR(centre.y, -2.f, 1e-4f);
    const Vec2 upperRight = camera->WorldToScreen({1.f + size.x / 2.f, -2.f + 8.13f, 0.f}, c.screen);
    EXPECT_NEAR(upperRight.x, c.view.x + c.view.width, 1e-2f);
    EXPECT_NEAR(upperRight.y, c.view.y + c.view.height, 1e-2f);
    // On the landscape screen (0, 0) lies inside a bar, left of 437.5. It must map back too, so
    // the camera may not clamp points to its rectangle.
    for (Vec2 p : {Vec2{0.f, 0.f}, Vec2{500.f, 300.f}, c.screen}) {
      const Vec2 back = camera->WorldToScreen(camera->ScreenToWorld(p, c.screen), c.screen);
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
  }
}

// A screen without size has no aspect to divide by. Both directions then give fixed answers: the
// camera's position at z = 0, and screen point (0, 0).
TEST_F(CameraTest, EmptyScreenGivesTheCameraPosition) {
  const Vec3 p = camera->ScreenToWorld({10.f, 10.f}, {0.f, 0.f});
  EXPECT_EQ(p, (Vec3{1.f, -2.f, 0.f}));
  EXPECT_EQ(camera->WorldToScreen({5.f, 5.f, 0.f}, {0.f, 0.f}), (Vec2{0.f, 0.f}));
}

// Goes through the choice step by step on the same two cameras, so the order of the changes
// matters: without a tag the first camera is taken, and a tag outranks being first.
TEST_F(CameraTest, MainPrefersTheTaggedCameraElseTheFirst) {
  auto* other = world.scene.CreateObject("Other")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world.scene), camera);
  other->Owner().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(world.scene), other);
  // Hiding the owner takes even the tagged camera out of the choice, and disabling the component
  // does the same to the other. With none left the result is null, which callers have to expect.
  other->Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(world.scene), camera);
  camera->enabled = false;
  EXPECT_EQ(Camera::Main(world.scene), nullptr);
}

}  // namespace
