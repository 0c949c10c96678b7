// The real scene carries every object the screens around the matches look up by name.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.hpp"
#include "engine/res/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/present/LeaderBoard.hpp"
#include "game/present/TopUser.hpp"
#include "game/present/VideoAdManager.hpp"
#include "game/profile/ProfileImage.hpp"
#include "support/game/GameWorld.hpp"

namespace {

// Launches the real scene and looks up by path what the screens need, so that a renamed or removed
// object fails here under its own path. It goes from the text objects to the components on
// pictures, leaderboard and controller, then to the buttons, and last to the leaderboard row. The
// row is loaded from the resources as a template, so world.Find plays no part in checking it.
TEST(ServicesSceneTest, EveryNamedObjectOfTheScreensIsInTheScene) {
  gametest::GameWorld world;
  world.Launch();
  const char* texts[] = {
      "LeaderboardCanvas/LBPanel/SafeArea/UserName", "LeaderboardCanvas/LBPanel/SafeArea/UserCoins",
      "LeaderboardCanvas/LBPanel/SafeArea/rank", "GameOverCanvas/UserProfilePanel/Bg/UserName",
      "GameOverCanvas/UserProfilePanel/Bg/CoinTxt", "GameOverCanvas/UserProfilePanel/Bg/winGameTxt",
      "GameOverCanvas/UserProfilePanel/Bg/loseGameTxt", "DailyBonusCanvas/DBPanel/Bg/CoinText",
      "DailyBonusCanvas/DBPanel/Bg/CalenderBg/DayTxt", "MainCanvas/HomePanel/SafeArea/RewardVideo/RewardWingsAmt/Text",
      "MainCanvas/HomePanel/SafeArea/RewardVideo/RewardWingsAmt/TimeText",
      "MainCanvas/HomePanel/SafeArea/RewardVideo/RewardCount/Text", "MainCanvas/RewardAdPanel/Bg/Coins",
      "MainCanvas/RewardAdPanel/Bg/RewardAmt", "MainCanvas/RewardAdPanel/Bg/WatchAgain/CoinAmtTxt",
      "MainCanvas/RewardAdPanel/Bg/WatchAgain/CountBg/CountText", "MainCanvas/RewardAdPanel/Bg/NextVideo/TimeTxt"};
  for (const char* path : texts) {
    SCOPED_TRACE(path);
    engine::GameObject* object = world.Find(path);
    // Fatal because the next line dereferences the object; the trace above adds the path to the
    // failure.
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->GetComponent<engine::Text>(), nullptr);
  }
  for (const char* path : {"LeaderboardCanvas/LBPanel/SafeArea/UserIcon/Image", "GameOverCanvas/UserProfilePanel/Bg/UserImage/Image"})
    EXPECT_NE(world.Find(path)->GetComponent<game::ProfileImage>(), nullptr) << path;
  EXPECT_NE(world.Find("LeaderboardCanvas")->GetComponent<game::LeaderBoard>(), nullptr);
  // Having the component is not enough: its grid reference must be set in the scene as well.
  EXPECT_TRUE(world.Find("LeaderboardCanvas")->GetComponent<game::LeaderBoard>()->grid);
  EXPECT_NE(world.Find("GameController")->GetComponent<game::VideoAdManager>(), nullptr);

  // Every button of these screens is bound.
  for (const char* path : {"MainCanvas/HomePanel/SafeArea/LeaderboardButton", "MainCanvas/HomePanel/SafeArea/RewardVideo",
                           "MainCanvas/RewardAdPanel/Bg/CloseButton", "GameOverCanvas/UserProfilePanel/Bg/CloseButton",
                           "LeaderboardCanvas/LBPanel/SafeArea/CloseButton", "DailyBonusCanvas/DBPanel/Bg/GetIt",
                           "LoginCanvas/LoginPanel/FBButton"}) {
    // A button can be present and still do nothing, so the component and a non-empty list of
    // persistent calls are checked separately.
    auto* button = world.Find(path)->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << path;
    EXPECT_FALSE(button->PersistentCalls().empty()) << path << " is not bound";
  }

  // The row template: a TopUser with the four children it looks up.
  const engine::GameObject* row = world.Engine().GetResources().LoadTemplate("Prefabs/LBRow");
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row->GetComponent<game::TopUser>(), nullptr);
  // These paths are relative to the row, not to the scene. "UserIcon/Image" reaches a grandchild,
  // which must also carry the ProfileImage checked below.
  for (const char* child : {"rank", "UserName", "UserCoins", "UserIcon/Image"}) EXPECT_NE(row->Find(child), nullptr) << child;
  EXPECT_NE(row->Find("UserIcon/Image")->GetComponent<game::ProfileImage>(), nullptr);
}

}  // namespace
