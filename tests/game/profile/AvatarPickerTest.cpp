/*
 * Checks the avatar picker: a scrollable grid of numbered cells from which the player chooses a
 * profile picture. The grid builds its cells over a short time, so tests advance the clock before
 * they collect them. A tap on a cell writes its number to PlayerData::ppID, and on the next frame
 * the profile picture and the mark on the chosen cell follow that value. The stored preference
 * stays as it was.
 */
#include "game/profile/DynamicScrollableGrid.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/res/Resources.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "game/profile/Item.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/profile/ProfileImage.hpp"
#include "support/ProfileScene.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileSceneText;
using testing::ProfileWorld;

constexpr const char* kContent = "LoginCanvas/ProfileEditPanel/SafeArea/Avatars/Viewport/Content";

class AvatarPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Load(ProfileSceneText());
    world.Step();
    grid = world.Get<DynamicScrollableGrid>("LoginCanvas");
    ASSERT_NE(grid, nullptr);
  }

  // Collects the cells in child order, which the tests rely on when they index them. The pointers
  // belong to the current build of the list, so they are fetched again after a refresh.
  std::vector<Item*> Cells() {
    std::vector<Item*> cells;
    for (auto& child : world.Find(kContent)->Children())
      if (auto* item = child->GetComponent<Item>()) cells.push_back(item);
    return cells;
  }
  // 1 is the top of the list and 0 the bottom.
  float ScrollPosition() {
    return world.Get<engine::ScrollRect>("LoginCanvas/ProfileEditPanel/SafeArea/Avatars")
        ->VerticalNormalizedPosition(world.Device().ScreenSize());
  }

  ProfileWorld world;
  DynamicScrollableGrid* grid = nullptr;
};

TEST_F(AvatarPickerTest, RebuildingTwiceLeavesThirtyNumberedCellsScrolledToTheTop) {
  world.Advance(0.2);
  auto* scroll = world.Get<engine::ScrollRect>("LoginCanvas/ProfileEditPanel/SafeArea/Avatars");
  for (int opening = 0; opening < 2; ++opening) {
    // Scrolling to the bottom first makes the jump back to the top visible; a list already at the
    // top would prove nothing.
    scroll->SetVerticalNormalizedPosition(0.f, world.Device().ScreenSize());
    ASSERT_LT(ScrollPosition(), 0.5f) << "the list is long enough to scroll";
    grid->RefreshList();
    world.Advance(0.2);

    auto cells = Cells();
    ASSERT_EQ(cells.size(), 30u);
    // A rebuild has to replace the old entries: 60 here after the second opening would mean they
    // were kept.
    EXPECT_EQ(grid->items.size(), 30u);
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(cells[i]->Id, i + 1);
      EXPECT_EQ(cells[i]->Owner().Find("Id")->GetComponent<engine::Text>()->text, std::to_string(i + 1));
      EXPECT_EQ(cells[i]->currentImage->GetSprite()->path, "User_avatar/" + std::to_string(i + 1));
      EXPECT_EQ(cells[i]->Owner().transform.localScale, (engine::Vec3{1.f, 1.f, 1.f}));
    }
    EXPECT_FLOAT_EQ(ScrollPosition(), 1.f);
  }
}

TEST_F(AvatarPickerTest, TappingAnAvatarChangesThePictureInMemoryOnly) {
  world.Advance(0.2);
  PlayerData::SaveGuestUserData("Guest", "G", "4", "5000");
  // Memory and store both start at 4, so the two checks at the end show which of them the tap
  // changed.
  world.Engine().GetPrefs().SetString(PrefKeys::kUserProfilePic, "4");

  auto cells = Cells();
  ASSERT_EQ(cells.size(), 30u);
  // Cells count from 0 and avatars from 1, so index 16 is avatar 17.
  ASSERT_TRUE(cells[16]->Owner().GetComponent<engine::Button>()->Click());
  world.Step();

  EXPECT_EQ(PlayerData::ppID, "17");
  auto* picture = world.Get<ProfileImage>("LoginCanvas/ProfileEditPanel/SafeArea/UserImage/Image");
  EXPECT_EQ(picture->spriteImage->GetSprite()->path, "User_avatar/17");
  EXPECT_EQ(world.Engine().GetPrefs().GetString(PrefKeys::kUserProfilePic), "4");
}

TEST_F(AvatarPickerTest, OnlyTheChosenAvatarsCellIsMarkedAndTheMarkFollowsATap) {
  PlayerData::ppID = "4";
  world.Advance(0.2);
  // Returns the ids of all marked cells, so a mark left behind on the old cell fails the
  // comparison too.
  auto picked = [this] {
    std::vector<int> ids;
    for (Item* cell : Cells()) {
      const engine::GameObject* mark = cell->Owner().Find(Item::kPickedMark);
      EXPECT_NE(mark, nullptr) << "cell " << cell->Id << " has its mark";
      if (mark && mark->ActiveSelf()) ids.push_back(cell->Id);
    }
    return ids;
  };
  EXPECT_EQ(picked(), std::vector<int>{4}) << "the current choice is marked when the picker opens";

  ASSERT_TRUE(Cells()[16]->Owner().GetComponent<engine::Button>()->Click());
  world.Step();
  EXPECT_EQ(picked(), std::vector<int>{17}) << "a tap moves the mark";

  // Sets the choice without a tap: the marks follow the value itself, and one frame is enough for
  // them to catch up.
  PlayerData::ppID = "https://graph.facebook.com/1/picture";
  world.Step();
  EXPECT_TRUE(picked().empty()) << "a downloaded picture is none of the avatars";
}

TEST(AvatarSetTest, ThirtyDistinctAvatarsAreShipped) {
  ProfileWorld world;
  const auto avatars = world.Engine().GetResources().List("User_avatar");
  ASSERT_EQ(avatars.size(), 30u);
  // The list must be in number order, with User_avatar/2 second. Plain text order would put
  // User_avatar/10 there.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(avatars[i - 1], "User_avatar/" + std::to_string(i));
}

}  // namespace
}  // namespace game
