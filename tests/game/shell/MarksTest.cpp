// What the screens show of the current choice: the check on the picked colour, and the default
// avatar on every picture slot that has no picture yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/res/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/profile/ProfileImage.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;

constexpr const char* kTiles = "MainCanvas/ColorSelectionPanel/BG/ToggleGroup/";

class MarksTest : public ::testing::Test {
 protected:
  void SetUp() override { world.LaunchToFirstScreen(); }

  // The tiles whose check shows, after the frame that follows the change.
  std::vector<std::string> Checked() {
    world.Step();
    std::vector<std::string> out;
    for (const char* tile : {"Red", "Green"})
      if (world.Shown(std::string(kTiles) + tile + "/Checkmark")) out.push_back(tile);
    return out;
  }

  GameWorld world;
};

TEST_F(MarksTest, TheCheckSitsOnThePickedColourHoweverTheToggleWasSwitched) {
  world.Call("GameController.ResetToHome");
  world.Find("MainCanvas/ColorSelectionPanel")->SetActive(true);
  EXPECT_EQ(Checked(), std::vector<std::string>{"Red"}) << "the panel opens on red";

  world.Tap(std::string(kTiles) + "Green");
  ASSERT_EQ(world.Shell().myClr, "Green");
  EXPECT_EQ(Checked(), std::vector<std::string>{"Green"}) << "a tap moves the check; the group clears the other";

  // A reset switches the toggles without telling anyone; the check follows all the same.
  world.Call("GameController.ResetBoardColorSelectionMenu");
  EXPECT_EQ(Checked(), std::vector<std::string>{"Red"});

  world.Find(std::string(kTiles) + "Green")->GetComponent<engine::Toggle>()->SetIsOnWithoutNotify(true);
  EXPECT_EQ(Checked(), std::vector<std::string>{"Green"});
}

TEST_F(MarksTest, EveryPictureSlotWithoutAPictureShowsTheDefaultAvatar) {
  const auto slots = world.Engine().GetScene().FindObjectsOfType<game::ProfileImage>(true);
  ASSERT_GE(slots.size(), 10u) << "the seats, cards and panels that show users";
  for (game::ProfileImage* slot : slots) {
    ASSERT_NE(slot->spriteImage.Get(), nullptr) << slot->Owner().Name();
    const engine::Sprite* shown = slot->spriteImage->GetSprite();
    const std::string where = slot->Owner().Parent() ? slot->Owner().Parent()->Name() + "/" + slot->Owner().Name() : slot->Owner().Name();
    ASSERT_NE(shown, nullptr) << where << " shows a bare box";
    if (slot->profileImgPath.empty()) {
      EXPECT_EQ(shown->path, game::ProfileImage::kDefaultAvatar) << where;
    }
  }
}

}  // namespace
