/*
 * Checks a button of the settings fan as it slides between its home and its target place.
 * GameController::isSetting steers it: true sends it out, false sends it home, and once there it
 * hides itself. The tests change the flag and then advance the world, since the button moves frame
 * by frame.
 */
#include "game/present/MoveButton.hpp"

#include <gtest/gtest.h>

#include "game/shell/GameController.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileWorld;

// One fan button, hidden at start as the settings fan keeps them.
constexpr const char* kScene = R"({"objects": [
  {"name": "Fan", "components": [{"type": "RectTransform"}],
    "children": [
      {"name": "SoundButton", "active": false,
        "components": [{"type": "RectTransform"}, {"type": "MoveButton", "targetPos": [-250, -200]}]}
    ]}
]})";

class MoveButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Load(kScene);
    button = world.Find("Fan/SoundButton");
  }
  // Both steps are needed before the next frame: a button that is active while the flag is false
  // hides itself again.
  void OpenFan() {
    button->SetActive(true);
    GameController::isSetting = true;
  }
  engine::Vec3 Position() { return button->transform.localPosition; }

  ProfileWorld world;
  engine::GameObject* button = nullptr;
};

TEST_F(MoveButtonTest, SlidesOutToItsPlaceBackHomeAndHides) {
  OpenFan();
  world.Step();
  auto* move = button->GetComponent<MoveButton>();
  // Home minus target: with home at (0, -360) and the target at (-250, -200) this is (250, -160).
  EXPECT_EQ(move->dir, (engine::Vec3{250.f, -160.f, 0.f}));
  // First frame: from home, a twelfth of the way (5 x 1/60).
  EXPECT_NEAR(Position().x, -250.f / 12.f, 0.01f);
  EXPECT_NEAR(Position().y, -360.f + 160.f / 12.f, 0.01f);

  world.Advance(3.0);
  EXPECT_NEAR(Position().x, -250.f, 0.5f);
  EXPECT_NEAR(Position().y, -200.f, 0.5f);
  EXPECT_TRUE(button->ActiveSelf());

  GameController::isSetting = false;
  world.Advance(0.5);
  EXPECT_TRUE(button->ActiveSelf()) << "still on its way home";
  world.Advance(2.0);
  EXPECT_FALSE(button->ActiveSelf());
  EXPECT_LE(engine::Vec3::Distance(Position(), MoveButton::kHomePosition), 1.005f) << "home within 1 after rounding to 2 decimals";
}

TEST_F(MoveButtonTest, ClosingBeforeArrivalSendsItStraightHome) {
  OpenFan();
  world.Advance(0.1);
  const float outwards = Position().x;
  // Makes sure the button is well on its way out, so that the turn back below is a real change of
  // direction.
  ASSERT_LT(outwards, -20.f);
  GameController::isSetting = false;
  world.Step();
  EXPECT_GT(Position().x, outwards) << "it turns back at once";
  world.Advance(2.0);
  EXPECT_FALSE(button->ActiveSelf());
}

// Relies on isSetting being false; both tests that open the fan set it back before they end.
TEST_F(MoveButtonTest, ActiveAtHomeWithTheFanClosedHidesNextFrame) {
  button->SetActive(true);
  world.Step();
  EXPECT_FALSE(button->ActiveSelf());
}

}  // namespace
}  // namespace game
