// The real scene gives every profile and presentation component what it looks up by name.

#include <gtest/gtest.h>

#include "engine/res/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameRegistration.hpp"
#include "game/present/AudioManager.hpp"
#include "game/present/RewardTimer.hpp"
#include "game/present/WingAnim.hpp"
#include "game/profile/DynamicScrollableGrid.hpp"
#include "game/profile/Item.hpp"
#include "game/profile/ProfileImage.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

// Loads the game's own assets folder instead of a scene written for the test, so a renamed or
// moved object in the scene data fails here. No test runs a frame: the links have to be in place
// once LoadSceneFolder returns.
class SceneLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ProcessState::ResetAll();
    platform::HeadlessRunner::Options options;
    options.assetsDir = SOS_ASSETS_DIR;
    runner = std::make_unique<platform::HeadlessRunner>(options);
    RegisterGame(runner->GetEngine());
    const auto loaded = runner->GetEngine().LoadSceneFolder("scene");
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a loaded
    // scene.
    ASSERT_TRUE(loaded) << loaded.error();
  }
  engine::Scene& Scene() { return runner->GetScene(); }
  // Searches inside one panel because names such as UserImage occur under more than one. A missing
  // panel gives null, which the callers assert on.
  engine::GameObject* Below(std::string_view panel, std::string_view name) {
    auto* root = Scene().Find(panel);
    return root ? root->FindInDescendants(name) : nullptr;
  }

  // Owns the engine and its scene. It is created in SetUp, so Scene() and Below() can't be used
  // earlier.
  std::unique_ptr<platform::HeadlessRunner> runner;
};

TEST_F(SceneLinksTest, ProfileWidgetsExistOnHomeAndProfileEdit) {
  // Both panels carry their own copy of the user picture, and the panel name in the message tells
  // which one failed.
  for (const char* panel : {"HomePanel", "ProfileEditPanel"}) {
    auto* userImage = Below(panel, "UserImage");
    ASSERT_NE(userImage, nullptr) << panel;
    auto* image = userImage->Find("Image");
    ASSERT_NE(image, nullptr) << panel;
    EXPECT_NE(image->GetComponent<ProfileImage>(), nullptr) << panel;
  }
  auto* field = Below("ProfileEditPanel", "UsernameInputField");
  ASSERT_NE(field, nullptr);
  EXPECT_NE(field->GetComponent<engine::InputField>(), nullptr);
  for (const char* label : {"UseName", "UserCoins"}) {
    auto* object = Below("HomePanel", label);
    ASSERT_NE(object, nullptr) << label;
    EXPECT_NE(object->GetComponent<engine::Text>(), nullptr) << label;
  }
}

TEST_F(SceneLinksTest, EveryPictureAndCountdownSitsOnItsWidget) {
  for (auto* picture : Scene().FindObjectsOfType<ProfileImage>(true))
    EXPECT_NE(picture->spriteImage, nullptr) << picture->Owner().Name();
  // The countdown writes to the Text on its own object and hides its parent when it ends, so it
  // needs both.
  for (auto* timer : Scene().FindObjectsOfType<RewardTimer>(true)) {
    EXPECT_NE(timer->Owner().GetComponent<engine::Text>(), nullptr) << timer->Owner().Name();
    EXPECT_NE(timer->Owner().Parent(), nullptr) << timer->Owner().Name();
  }
}

TEST_F(SceneLinksTest, AvatarPickerCoinFlightsAndSoundButtonAreWired) {
  auto* grid = Scene().FindObjectOfType<DynamicScrollableGrid>(true);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Owner().Name(), "LoginCanvas");
  EXPECT_NE(grid->grid, nullptr);
  EXPECT_NE(grid->scrollRect, nullptr);
  // The grid holds a reference to a cell template rather than a cell, so the template is loaded
  // the way a resource is and checked for the Item component.
  auto* cell = runner->GetEngine().GetResources().LoadTemplate(grid->item);
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(cell->GetComponent<Item>(), nullptr);

  auto* wings = Scene().Find("GameController")->GetComponent<WingAnim>();
  ASSERT_NE(wings, nullptr);
  EXPECT_NE(wings->matchWingParent, nullptr);
  EXPECT_NE(wings->dbWingParent, nullptr);
  EXPECT_NE(wings->audioManagerIns, nullptr);
  EXPECT_NE(runner->GetEngine().GetResources().LoadTemplate(wings->wingTemplate), nullptr);
  // The match flight ends by swapping EmptyBox for WingsBox, and the bonus flight by hiding
  // DailyBonusCanvas. These objects are looked up by name, so the names must exist in the scene.
  auto* matchPanel = Scene().Find("MatchPanel");
  ASSERT_NE(matchPanel, nullptr);
  EXPECT_NE(matchPanel->Find("WingsBox"), nullptr);
  EXPECT_NE(matchPanel->Find("EmptyBox"), nullptr);
  EXPECT_NE(Scene().Find("DailyBonusCanvas"), nullptr);

  auto* audio = Scene().FindObjectOfType<AudioManager>(true);
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(audio->soundBtn, nullptr);
  EXPECT_NE(audio->bgAudioClip, nullptr);
  // Loading through the constants ties the names in the code to the asset files; a clip or sprite
  // renamed on one side alone fails.
  for (auto clip : {AudioManager::kLineDrawClip, AudioManager::kSelectorClip, AudioManager::kCoinCollectClip})
    EXPECT_NE(runner->GetEngine().GetResources().LoadClip(clip), nullptr) << clip;
  for (auto sprite : {AudioManager::kSoundOnSprite, AudioManager::kSoundOffSprite})
    EXPECT_NE(runner->GetEngine().GetResources().LoadSprite(sprite), nullptr) << sprite;
}

}  // namespace
}  // namespace game
