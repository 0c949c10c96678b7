/*
 * Drives the login, profile-edit and home screens through a simulated game world and checks what
 * an operation leaves behind in the visible panels, the stored preferences and the static
 * PlayerData fields. A test launches to the first screen, taps scene paths or calls controller
 * operations by name, lets frames or time pass, then reads the results back. The same value is
 * often read from more than one of these places, because some operations update just part of them.
 * PlayerData is static and so outlives a single fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "game/profile/PlayerData.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;

// Both prefixes end in a slash, so a control's path is the prefix plus its name.
const std::string kHome = "MainCanvas/HomePanel/SafeArea/";
const std::string kEdit = "LoginCanvas/ProfileEditPanel/SafeArea/";

// A clean device at its first screen: the login screen over home, with a stored guest.
class HomeTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test inherits another's world object.
  void SetUp() override { world.LaunchToFirstScreen(); }
  GameWorld world;
};

TEST_F(HomeTest, GuestButtonOpensTheProfileEditPanelWithTheGuestsValues) {
  world.Tap("LoginCanvas/LoginPanel/GuestButton");
  EXPECT_FALSE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_TRUE(world.Shown("LoginCanvas/ProfileEditPanel"));
  EXPECT_EQ(game::PlayerData::ultType, "Guest");
  EXPECT_EQ(world.Find(kEdit + "FBButton")->GetComponent<engine::Image>()->sprite.Path(), "Sprites/Buttons/FBLogin");
  // Compared with the stored name rather than a literal, so the test does not depend on which
  // guest name the launch produced.
  EXPECT_EQ(world.Find(kEdit + "UsernameInputField")->GetComponent<engine::InputField>()->Text(),
            world.Prefs().GetString("username"));
  world.Advance(0.2);
  EXPECT_EQ(world.Find(kEdit + "AvatarScroll/Viewport/Content")->ChildCount(), 30u);

  // Opening it again rebuilds the picker instead of adding to it.
  world.Call("GameController.OpenProfileEditPanel");
  world.Advance(0.2);
  // Still 30: a picker that appended its entries on reopening would hold 60 here.
  EXPECT_EQ(world.Find(kEdit + "AvatarScroll/Viewport/Content")->ChildCount(), 30u);
}

TEST_F(HomeTest, SaveStoresTheTypedNameAndChosenAvatarThenGoesHome) {
  // Read before the save, which overwrites this preference.
  const std::string guest = world.Prefs().GetString("username");
  world.Tap("LoginCanvas/LoginPanel/GuestButton");
  world.Advance(0.2);
  world.Tap(kEdit + "UsernameInputField");
  // The field already holds the guest's name and typing appends to it, which is why the expected
  // result below is the old name followed by "Ana".
  world.Runner().Type("Ana");
  world.Step();
  const engine::GameObject* content = world.Find(kEdit + "AvatarScroll/Viewport/Content");
  // Stops the test here if the picker is empty, since the next line reads its first child.
  ASSERT_GE(content->ChildCount(), 1u);
  // The entry's name is taken from the scene, so the test does not rely on how the picker names
  // its entries.
  world.Tap(kEdit + "AvatarScroll/Viewport/Content/" + content->Child(0)->Name());
  // Taken after the tap but before the save, so the later check shows that the save stored the
  // avatar picked here.
  const std::string avatar = game::PlayerData::ppID;

  world.Tap(kEdit + "SaveButton");
  EXPECT_EQ(world.Prefs().GetString("username"), guest + "Ana");
  EXPECT_EQ(world.Prefs().GetString("userprofilepic"), avatar);
  EXPECT_FALSE(world.Shown("LoginCanvas/ProfileEditPanel"));
  EXPECT_FALSE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_EQ(world.TextOf(kHome + "UseName"), guest + "Ana");
  EXPECT_TRUE(world.Shown("PreloaderCanvas/PreloaderPanel")) << "an interstitial follows the save";
}

// A name that would show as nothing is not saved: the panel stays, says why and shows the name that
// stays, so the next save keeps it. Typed the way a user does: erased, then the blank typed.
TEST_F(HomeTest, ABlankNameIsNotSavedAndThePanelSaysWhy) {
  const std::string guest = world.Prefs().GetString("username");
  // Four kinds of blank: an empty field, plain spaces, wider Unicode spaces (ideographic and
  // no-break), and characters that draw nothing at all (zero-width space, a direction isolate and
  // a tag character). A check for ASCII spaces alone would let the last two through.
  for (const char* blank : {"", "   ", "\u3000\u00A0", "\u200B\u2066\U000E0041"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(blank)));
    world.Tap("LoginCanvas/LoginPanel/GuestButton");
    // From the second pass on this also shows that reopening the panel clears the hint left by the
    // pass before.
    EXPECT_FALSE(world.Shown(kEdit + "NameHint"));
    world.Tap(kEdit + "UsernameInputField");
    // One backspace for each byte of the name, which equals one for each character as long as the
    // guest name is ASCII.
    world.Runner().Backspace(static_cast<int>(guest.size()));
    // For the empty case the erased field is already the input, so nothing is typed.
    if (*blank) world.Runner().Type(blank);
    world.Advance(0.1);
    world.Tap(kEdit + "SaveButton");
    EXPECT_TRUE(world.Shown("LoginCanvas/ProfileEditPanel"));
    EXPECT_TRUE(world.Shown(kEdit + "NameHint"));
    EXPECT_EQ(world.TextOf(kEdit + "NameHint"), "A name cannot be blank: it stays " + guest);
    EXPECT_EQ(world.Find(kEdit + "UsernameInputField")->GetComponent<engine::InputField>()->Text(), guest);
    EXPECT_EQ(world.Prefs().GetString("username"), guest);
    EXPECT_EQ(game::PlayerData::userName, guest);

    // A second save without typing: the field was refilled with the stored name, so this one is
    // accepted and closes the panel.
    world.Tap(kEdit + "SaveButton");
    EXPECT_FALSE(world.Shown("LoginCanvas/ProfileEditPanel"));
    EXPECT_EQ(world.TextOf(kHome + "UseName"), guest);
    world.Advance(1.2);  // the interstitial's preloader after the save
    // The next pass begins with a tap on the login screen's guest button, so that screen has to be
    // open again.
    world.Call("GameController.OpenLoginScreen");
  }
}

TEST_F(HomeTest, SaveOfASocialUserOnlyClosesThePanel) {
  world.Tap("LoginCanvas/LoginPanel/GuestButton");
  // Switched after the panel was opened as a guest, so it is the stored login type that makes the
  // save leave the name alone.
  world.Prefs().SetString("userlogintype", "FB");
  const std::string stored = world.Prefs().GetString("username");
  world.Tap(kEdit + "UsernameInputField");
  world.Runner().Type("Changed");
  world.Step();
  world.Tap(kEdit + "SaveButton");
  EXPECT_FALSE(world.Shown("LoginCanvas/ProfileEditPanel"));
  EXPECT_EQ(world.Prefs().GetString("username"), stored);
  // Unlike a guest's save, this one starts no interstitial.
  EXPECT_FALSE(world.Shown("PreloaderCanvas/PreloaderPanel"));
}

TEST_F(HomeTest, SocialSignInGoesHomeAsASocialUser) {
  world.Call("GameController.PlayASAFBUser", "OMFB");
  EXPECT_EQ(game::PlayerData::ultType, "FB");
  EXPECT_FALSE(world.Shown("LoginCanvas/LoginPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

TEST_F(HomeTest, ResetToHomeClosesEveryOtherPanelOfBothCanvases) {
  // The panels are switched on directly so that the reset has something to close. The second list
  // adds the two login panels, of which the login panel already shows after the launch.
  for (const char* panel : {"MainCanvas/VersionPanel", "MainCanvas/ConnectingPanel", "MainCanvas/SelectRoomPanel",
                            "MainCanvas/PlayingScreenBg", "GameOverCanvas/GameOverPanel", "GameOverCanvas/PopUp",
                            "GameOverCanvas/QuitPopUp"})
    world.Find(panel)->SetActive(true);
  world.Call("GameController.ResetToHome");
  for (const char* panel : {"MainCanvas/VersionPanel", "MainCanvas/ConnectingPanel", "MainCanvas/SelectRoomPanel",
                            "MainCanvas/PlayingScreenBg", "GameOverCanvas/GameOverPanel", "GameOverCanvas/PopUp",
                            "GameOverCanvas/QuitPopUp", "LoginCanvas/LoginPanel", "LoginCanvas/ProfileEditPanel"})
    EXPECT_FALSE(world.Shown(panel)) << panel;
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

TEST_F(HomeTest, CoinUpdateRewritesOnlyTheScreensThatShow) {
  world.Call("GameController.ResetToHome");
  // A marker that differs from the new balance, so an unwanted write to the hidden panel would be
  // noticed.
  world.Find("MainCanvas/SelectRoomPanel/Bg/UserCoins")->GetComponent<engine::Text>()->text = "300";
  world.Call("GameController.SetCoinsOnScreens", "1200");
  EXPECT_EQ(world.TextOf(kHome + "UserCoins"), "1200");
  EXPECT_EQ(world.Prefs().GetString("usercoins"), "1200");
  EXPECT_EQ(game::PlayerData::myCoins, "1200");
  EXPECT_EQ(world.TextOf("MainCanvas/SelectRoomPanel/Bg/UserCoins"), "300") << "the hidden room panel keeps its own";

  // Once the panel is active, the next update reaches its label.
  world.Find("MainCanvas/SelectRoomPanel")->SetActive(true);
  world.Call("GameController.SetCoinsOnScreens", "900");
  EXPECT_EQ(world.TextOf("MainCanvas/SelectRoomPanel/Bg/UserCoins"), "900");
}

TEST_F(HomeTest, SetUserCoinsStoresTheBalanceButTheHomeShowsTheProfiles) {
  // This writes the preference but leaves PlayerData::myCoins at 5000, and the home label follows
  // the latter. SetCoinsOnScreens, by contrast, changes the preference, the field and the label
  // together.
  world.Call("GameController.SetUserCoins", "42");
  EXPECT_EQ(world.Prefs().GetString("usercoins"), "42");
  EXPECT_EQ(world.TextOf(kHome + "UserCoins"), game::PlayerData::myCoins);
  EXPECT_EQ(game::PlayerData::myCoins, "5000");
}

}  // namespace
