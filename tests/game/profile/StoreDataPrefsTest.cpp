/*
 * Checks that saving a profile writes the login type, name, picture and coins to the preference
 * store, and copies them into the static PlayerData fields only for login types the game knows.
 * Each test builds its own ProfileWorld, saves through StoreDataPrefs, then compares the store
 * with PlayerData. The last test closes one world and opens another on the same folder, so its
 * values can only come from the file.
 */
#include "game/profile/StoreDataPrefs.hpp"

#include <gtest/gtest.h>

#include "engine/store/PrefStore.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileWorld;
using testing::ScratchFolder;

struct SaveCase {
  const char* ult;
  // True when the save must reach PlayerData as well as the store: "Guest" and "FB" do, "Apple"
  // reaches the store alone.
  bool fillsPlayerData;
};

class SavePlayerDataTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavePlayerDataTest, StoresAllFourKeysAndMirrorsKnownLoginTypes) {
  ProfileWorld world;
  auto& prefs = world.Engine().GetPrefs();
  const SaveCase c = GetParam();

  StoreDataPrefs::SavePlayerData(c.ult, "Ana", "17", "120");

  EXPECT_EQ(prefs.GetString(PrefKeys::kUserLoginType), c.ult);
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserName), "Ana");
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserProfilePic), "17");
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserCoins), "120");
  EXPECT_EQ(prefs.GetString(PrefKeys::kIsFirstTime), "False");
  if (c.fillsPlayerData) {
    EXPECT_EQ(PlayerData::ultType, c.ult);
    EXPECT_EQ(PlayerData::userName, "Ana");
    EXPECT_EQ(PlayerData::ppID, "17");
    EXPECT_EQ(PlayerData::myCoins, "120");
  } else {
    EXPECT_EQ(PlayerData::ultType, "");
    EXPECT_EQ(PlayerData::userName, "");
    EXPECT_EQ(PlayerData::myCoins, "");
  }
}

INSTANTIATE_TEST_SUITE_P(LoginTypes, SavePlayerDataTest,
                         ::testing::Values(SaveCase{"Guest", true}, SaveCase{"FB", true}, SaveCase{"Apple", false},
                                           SaveCase{"", false}));

// After the second save the two places disagree: the store holds "Other" while PlayerData still
// holds "Guest-12345".
TEST(StoreDataPrefsTest, UnknownLoginTypeLeavesAnEarlierProfileInPlace) {
  ProfileWorld world;
  StoreDataPrefs::SavePlayerData("Guest", "Guest-12345", "3", "5000");
  StoreDataPrefs::SavePlayerData("Apple", "Other", "9", "1");

  EXPECT_EQ(PlayerData::userName, "Guest-12345");
  EXPECT_EQ(world.Engine().GetPrefs().GetString(PrefKeys::kUserName), "Other");
}

TEST(StoreDataPrefsTest, SecondSaveKeepsIsFirstTimeAsItWas) {
  ProfileWorld world;
  auto& prefs = world.Engine().GetPrefs();
  // A marker the save would not write itself: if either save set the key again, it would read
  // "False", as it does after a first save.
  prefs.SetString(PrefKeys::kIsFirstTime, "kept");

  StoreDataPrefs::SavePlayerData("Guest", "A", "1", "1");
  StoreDataPrefs::SavePlayerData("Guest", "B", "2", "2");

  EXPECT_EQ(prefs.GetString(PrefKeys::kIsFirstTime), "kept");
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserName), "B");
}

TEST(StoreDataPrefsTest, ProfileSurvivesARestartThroughTheStoreFile) {
  // Declared outside the inner block so the folder outlives the first world and the second can
  // read what it wrote.
  ScratchFolder folder;
  {
    ProfileWorld world(folder.Path());
    StoreDataPrefs::SavePlayerData("FB", "Zoë", "https://graph.facebook.com/7/picture", "120");
    world.Step();  // the frame's end writes the store
  }
  ProfileWorld restarted(folder.Path());
  auto& prefs = restarted.Engine().GetPrefs();
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserLoginType), "FB");
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserName), "Zoë");
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserProfilePic), "https://graph.facebook.com/7/picture");
  EXPECT_EQ(prefs.GetString(PrefKeys::kUserCoins), "120");
  EXPECT_TRUE(prefs.HasKey(PrefKeys::kIsFirstTime));
  EXPECT_EQ(PlayerData::userName, "") << "process state starts empty after a restart";
}

}  // namespace
}  // namespace game
