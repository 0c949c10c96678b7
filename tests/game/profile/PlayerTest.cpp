/*
 * Checks how the player's profile moves between its copies: the preference store, the PlayerData
 * statics, the Player fields and the widgets on the home and edit panels. Tests change one copy,
 * call the Player method that passes it on, and compare the others. Guest creation fills all of
 * them from random draws, while the edit panel works on a copy of the name until it is saved.
 */
#include "game/profile/Player.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/store/PrefStore.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameRandom.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/profile/ProfileImage.hpp"
#include "support/ProfileScene.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileSceneText;
using testing::ProfileWorld;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Load(ProfileSceneText()); }
  // The instance is set by loading the scene, so this can be called only after SetUp.
  Player& player() { return *Player::playerInstance; }
  engine::PrefStore& prefs() { return world.Engine().GetPrefs(); }
  std::string HomeText(const char* name) { return world.Get<engine::Text>(std::string("MainCanvas/HomePanel/SafeArea/") + name)->text; }
  engine::InputField& NameField() {
    return *world.Get<engine::InputField>("LoginCanvas/ProfileEditPanel/SafeArea/UsernameInputField");
  }

  ProfileWorld world;
};

TEST_F(PlayerTest, FirstStartCreatesAStoredGuestProfileShownOnHome) {
  // A first digit from 1 to 9 and four more give the range 10000 to 99999, so the number has five
  // digits and no leading zero.
  const std::regex guestName("Guest-[1-9][0-9]{4}");
  for (std::uint32_t seed : {1u, 2u, 3u, 77u}) {
    GameRandom::Seed(seed);
    // Clears what the previous round stored, so the values read below come from this round.
    prefs().DeleteAll();

    player().CreateGuestProfile();
    world.Step();

    const std::string name = prefs().GetString(PrefKeys::kUserName);
    EXPECT_TRUE(std::regex_match(name, guestName)) << name;
    const int avatar = std::stoi(prefs().GetString(PrefKeys::kUserProfilePic));
    EXPECT_GE(avatar, 1);
    EXPECT_LE(avatar, 30);
    EXPECT_EQ(prefs().GetString(PrefKeys::kUserLoginType), "Guest");
    EXPECT_EQ(prefs().GetString(PrefKeys::kUserCoins), "5000");
    EXPECT_EQ(prefs().GetString(PrefKeys::kIsFirstTime), "False");

    EXPECT_EQ(PlayerData::userName, name);
    EXPECT_EQ(PlayerData::ultType, "Guest");
    EXPECT_EQ(player().ult, "Guest");
    EXPECT_EQ(player().myCoins, "5000");
    EXPECT_EQ(HomeText("UseName"), name);
    EXPECT_EQ(HomeText("UserCoins"), "5000");
    auto* picture = world.Get<engine::Image>("MainCanvas/HomePanel/SafeArea/UserImage/Image");
    EXPECT_EQ(picture->sprite.Path(), "User_avatar/" + std::to_string(avatar));
  }
}

TEST_F(PlayerTest, GuestDrawsCoverTheWholeNumberAndAvatarRanges) {
  std::set<int> avatars;
  // Both start values lie outside the range to be drawn, so the first draw replaces them.
  int lowest = 100000;
  int highest = 0;
  GameRandom::Seed(5);
  for (int i = 0; i < 3000; ++i) {
    player().CreateGuestProfile();
    avatars.insert(std::stoi(PlayerData::ppID));
    // Skips the six characters of "Guest-": "Guest-12345" gives 12345.
    const int number = std::stoi(PlayerData::userName.substr(6));
    lowest = std::min(lowest, number);
    highest = std::max(highest, number);
  }
  // Thirty different values with 1 as the lowest and 30 as the highest leave no gap, so both ends
  // of the range can be drawn.
  EXPECT_EQ(avatars.size(), 30u);
  EXPECT_EQ(*avatars.begin(), 1);
  EXPECT_EQ(*avatars.rbegin(), 30);
  EXPECT_GE(lowest, 10000);
  EXPECT_LE(highest, 99999);
  // About one draw in 90 falls into the lowest thousand of the 90000 numbers, some 33 of 3000, and
  // likewise at the top. The fixed seed keeps the result the same from run to run.
  EXPECT_LT(lowest, 11000);
  EXPECT_GT(highest, 99000);
}

TEST_F(PlayerTest, ProfileEditShowsTheProfileAndKeepsTheTypedName) {
  // The arguments are login type, name, avatar number and coins.
  PlayerData::SaveGuestUserData("Guest", "Guest-55555", "12", "700");
  PlayerData::_myid = "u-1";

  player().SetUDOnLogin();
  EXPECT_EQ(NameField().Text(), "Guest-55555");
  EXPECT_EQ(player().userName, "Guest-55555");
  auto* picture = world.Get<ProfileImage>("LoginCanvas/ProfileEditPanel/SafeArea/UserImage/Image");
  // The picture gets the server id along with the path, as it needs the id to tell the user's own
  // picture from another's.
  EXPECT_EQ(picture->myid, "u-1");
  EXPECT_EQ(picture->profileImgPath, "User_avatar/12");

  NameField().SetText("Lina");  // typing reaches the working copy through the field's events
  EXPECT_EQ(player().userName, "Lina");

  prefs().SetString(PrefKeys::kUserLoginType, "Guest");
  // Saving takes the name from the working copy, while avatar 12 and the 700 coins come through
  // unchanged.
  player().SetEnteredUserData();
  EXPECT_EQ(prefs().GetString(PrefKeys::kUserName), "Lina");
  EXPECT_EQ(prefs().GetString(PrefKeys::kUserProfilePic), "12");
  EXPECT_EQ(prefs().GetString(PrefKeys::kUserCoins), "700");
  EXPECT_EQ(PlayerData::userName, "Lina");
}

TEST_F(PlayerTest, SocialUserNameIsNotTakenFromTheField) {
  prefs().SetString(PrefKeys::kUserLoginType, "FB");
  PlayerData::SaveFBUserData("FB", "Social Name", "https://graph.facebook.com/1/picture", "10");
  player().SetUDOnLogin();
  NameField().SetText("Edited");
  player().EnteredUserName();
  // The name stays empty: neither the typed "Edited" nor the profile's "Social Name" gets into the
  // working copy for a social login.
  EXPECT_EQ(player().userName, "");
}

TEST_F(PlayerTest, UnsetServerIdLeavesTheHomePictureWithoutOwner) {
  // The profile is saved without setting PlayerData::_myid, so the home picture gets an empty id
  // rather than some placeholder.
  PlayerData::SaveGuestUserData("Guest", "G", "4", "1");
  player().SetUDOnHome();
  EXPECT_EQ(world.Get<ProfileImage>("MainCanvas/HomePanel/SafeArea/UserImage/Image")->myid, "");
}

TEST_F(PlayerTest, CollectUserDetailsReadsTheDevice) {
  world.Device().deviceId = "dev-42";
  world.Device().platformName = "Android";
  world.Device().model = "Pixel 9";
  player().CollectUserDetails();
  EXPECT_EQ(PlayerData::sno, "dev-42");
  EXPECT_EQ(PlayerData::det, "Android");
  EXPECT_EQ(PlayerData::device, "Pixel 9");
}

TEST_F(PlayerTest, ASecondPlayerRemovesItself) {
  Player* first = Player::playerInstance.Get();
  auto* extra = world.Scene().CreateObject("ExtraPlayer");
  extra->AddComponent<Player>();
  // The extra player goes away within one frame together with its whole object, and the instance
  // still points to the one from the scene.
  world.Step();
  EXPECT_EQ(Player::playerInstance.Get(), first);
  EXPECT_EQ(world.Scene().Find("ExtraPlayer"), nullptr);
}

}  // namespace
}  // namespace game
