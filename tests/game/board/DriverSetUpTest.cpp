/*
 * Checks the state PlayingController reaches in a BoardWorld scene: its references are bound, one
 * instance survives, the win count is stored, and a reset wipes what a match left behind. Each
 * test builds its own world and reads the driver through it, but the scores and the instance are
 * static members of the class, shared by the tests of one process. Expectations on them therefore
 * rely on the set-up or reset that runs first.
 */
#include <gtest/gtest.h>

#include "BoardWorld.hpp"
#include "engine/store/PrefStore.hpp"
#include "game/present/AdManager.hpp"

namespace game::test {
namespace {

TEST(DriverSetUpTest, BindsEveryWidgetItLooksUpInTheRealScene) {
  BoardWorld world;
  auto& d = world.Driver();
  EXPECT_TRUE(d.gridInstace);
  EXPECT_TRUE(d.gameControllerIns);
  EXPECT_TRUE(d.audioManagerIns);
  EXPECT_TRUE(d.adManagerIns);
  EXPECT_TRUE(d.redPlayerOneInfo);
  EXPECT_TRUE(d.greenPlayerTwoInfo);
  EXPECT_TRUE(d.playerOneCntTxt);
  EXPECT_TRUE(d.playerTwoCntTxt);
  EXPECT_TRUE(d.playerOneLabel);
  EXPECT_TRUE(d.playerTwoLabel);
  EXPECT_TRUE(d.playerOneImage);
  EXPECT_TRUE(d.playerTwoImage);
  EXPECT_TRUE(d.redSOS);
  EXPECT_TRUE(d.greenSOS);
  EXPECT_TRUE(d.redSOSLabel);
  EXPECT_TRUE(d.greenSOSLabel);
  EXPECT_TRUE(d.winText);
  EXPECT_TRUE(d.winDisplay);
  EXPECT_TRUE(d.totalWinTxt);
  EXPECT_NE(d.playeroneS, nullptr);
  EXPECT_NE(d.playeroneO, nullptr);
  EXPECT_NE(d.playertwoS, nullptr);
  EXPECT_NE(d.playertwoO, nullptr);
  EXPECT_NE(d.vertline, nullptr);
  // A bound reference could still point at the wrong object, so the name, the parent screen and
  // the marker below it are checked too.
  EXPECT_EQ(d.redPlayerOneInfo->Name(), "RedDisplay");
  EXPECT_TRUE(d.redPlayerOneInfo->IsChildOf(*world.Shell().playingScreen));
  EXPECT_NE(d.redPlayerOneInfo->FindInDescendants("RedAnim"), nullptr);
  EXPECT_NE(d.greenPlayerTwoInfo->FindInDescendants("GreenAnim"), nullptr);
  // The letter buttons exist (hidden until a match starts) with their tags.
  EXPECT_EQ(world.Scene().Find("SButton")->Tag(), "S_Selector");
  EXPECT_EQ(world.Scene().Find("OButton")->Tag(), "O_Selector");
}

TEST(DriverSetUpTest, ASecondDriverDestroysItselfAndLeavesTheFirst) {
  BoardWorld world;
  PlayingController* first = PlayingController::instance.Get();
  ASSERT_NE(first, nullptr);
  engine::Ref<engine::GameObject> extra = world.Scene().CreateObject("ExtraDriver");
  extra->AddComponent<PlayingController>();
  // The duplicate's removal is checked after one frame; the reference then tests false because its
  // whole object is gone, not just the component.
  world.runner->Step();
  EXPECT_FALSE(extra);
  EXPECT_EQ(PlayingController::instance.Get(), first);
  EXPECT_TRUE(world.Scene().Find("GameController"));
}

TEST(DriverSetUpTest, FirstStartStoresNoWinsYet) {
  BoardWorld world;
  auto& prefs = world.Engine().GetPrefs();
  EXPECT_TRUE(prefs.HasKey("TotalWin"));
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(prefs.GetInt("TotalWin", -1), 0);
  EXPECT_EQ(world.Driver().totalWin, 0);
}

TEST(DriverSetUpTest, SetForStartClearsTheLastMatch) {
  BoardWorld world;
  world.StartMatch(false);
  auto& d = world.Driver();
  // Leftovers are planted by hand so that the zero scores and empty selectors below can only come
  // from SetForStart.
  PlayingController::playerOneSOS = 4;
  PlayingController::PlayerTwoSOS = 2;
  d.playerOneCntTxt->text = "4";
  d.mySelector = "S_Selector";
  d.oppSelector = "O_Selector";
  d.sosSelector = "O_Selector";
  d.winDisplay->SetActive(true);
  world.Shell().gameoverPanel->SetActive(true);

  d.SetForStart();

  EXPECT_EQ(PlayingController::playerOneSOS, 0);
  EXPECT_EQ(PlayingController::PlayerTwoSOS, 0);
  EXPECT_EQ(d.playerOneCntTxt->text, "0");
  EXPECT_EQ(d.playerTwoCntTxt->text, "0");
  EXPECT_TRUE(d.mySelector.empty());
  EXPECT_TRUE(d.oppSelector.empty());
  EXPECT_TRUE(d.sosSelector.empty());
  EXPECT_FALSE(d.winDisplay->ActiveSelf());
  EXPECT_FALSE(world.Shell().gameoverPanel->ActiveSelf());
}

}  // namespace
}  // namespace game::test
