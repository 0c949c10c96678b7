#include <gtest/gtest.h>

#include "../support/MiniWorld.hpp"
#include "engine/scene/Camera.hpp"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* object = world.scene.CreateObject("Main Camera");
    object->transform.localPosition = {1.f, -2.f, -10.f};
    camera = object->AddComponent<Camera>();
    camera->orthographicSize = 8.13f;
  }

  enginetest::MiniWorld world;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenToWorldAndBackOnPortraitAndLandscapeScreens) {
  struct Case {
    Vec2 screen;
    float halfWidth;  // orthographicSize times the aspect
  };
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
    for (Vec2 p : {Vec2{0.f, 0.f}, Vec2{100.f, 900.f}, c.screen, Vec2{c.screen.x * 0.3f, c.screen.y * 0.7f}}) {
      const Vec2 back = camera->WorldToScreen(camera->ScreenToWorld(p, c.screen), c.screen);
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
  }
}

TEST_F(CameraTest, EmptyScreenGivesTheCameraPosition) {
  const Vec3 p = camera->ScreenToWorld({10.f, 10.f}, {0.f, 0.f});
  EXPECT_EQ(p, (Vec3{1.f, -2.f, 0.f}));
  EXPECT_EQ(camera->WorldToScreen({5.f, 5.f, 0.f}, {0.f, 0.f}), (Vec2{0.f, 0.f}));
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraElseTheFirst) {
  auto* other = world.scene.CreateObject("Other")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world.scene), camera);
  other->Owner().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(world.scene), other);
  other->Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(world.scene), camera);
  camera->enabled = false;
  EXPECT_EQ(Camera::Main(world.scene), nullptr);
}

}  // namespace
