// The leaderboard screen and another user's profile panel, fed by the server's replies.
#include <gtest/gtest.h>

#include <string>

#include "ServicesWorld.hpp"
#include "game/net/Leaderboard.hpp"
#include "game/present/LeaderBoard.hpp"
#include "game/profile/ProfileImage.hpp"

namespace {

using gametest::Row;
using gametest::ServicesWorld;
using Json = nlohmann::ordered_json;

// Builds the "top10" array in rank order, with names counting up from the prefix and coins falling
// by 100 a row. TenRows("a", 9000) runs from a0 with 9000 coins and picture "1" to a9 with 8100
// coins and picture "10", so a row in the wrong place shows up in its name and its coins alike.
Json TenRows(const std::string& prefix, int firstCoins) {
  Json rows = Json::array();
  for (int i = 0; i < 10; ++i)
    rows.push_back(Row("id-" + prefix + std::to_string(i), prefix + std::to_string(i), firstCoins - 100 * i, std::to_string(i + 1)));
  return rows;
}

// GoogleTest makes a new fixture object for each test, so the world starts afresh at the home
// screen and no rows carry over from one test to the next.
class LeaderboardScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { world.StartAtHome(); }
  // Reads a text of the viewer's own entry, which sits directly below the panel; the list rows are
  // read through RowText instead.
  std::string Own(std::string_view child) { return world.TextOf(std::string(ServicesWorld::kLB) + std::string(child)); }
  ServicesWorld world;
};

TEST_F(LeaderboardScreenTest, TenRowsShownTwiceAreRebuiltCleanlyInTheSecondReplysOrder) {
  // The own coins come as text and the rank as a number, while the second reply below turns the
  // rank into text. Both forms must end up as the same kind of label.
  ASSERT_TRUE(world.Deliver("LBR", {{"top10", TenRows("a", 9000)},
                                     {"user", {{"_id", "u-1"}, {"un", "Ana"}, {"pp", "7"}, {"coins", "1200"}}},
                                     {"rank", 42}}));
  EXPECT_TRUE(world.Shown("LeaderboardCanvas/LBPanel"));
  // This is an ASSERT because the loop below indexes ten rows and makes no sense with fewer.
  ASSERT_EQ(world.RowCount(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    // TenRows passes no rank, so the label has to come from the row's position: index 0 shows "1".
    EXPECT_EQ(world.RowText(i, "rank"), std::to_string(i + 1));
    EXPECT_EQ(world.RowText(i, "UserName"), "a" + std::to_string(i));
    EXPECT_EQ(world.RowText(i, "UserCoins"), std::to_string(9000 - 100 * static_cast<int>(i)));
  }
  EXPECT_EQ(Own("UserName"), "Ana");
  EXPECT_EQ(Own("UserCoins"), "1200");
  EXPECT_EQ(Own("rank"), "42");
  EXPECT_EQ(world.Find(std::string(ServicesWorld::kLB) + "UserIcon/Image")->GetComponent<game::ProfileImage>()->profileImgPath,
            "User_avatar/7");

  // The list is closed before the second reply, so the count of 0 below proves that the close
  // itself clears the rows, not the next rebuild.
  world.Tap(std::string(ServicesWorld::kLB) + "CloseButton");
  EXPECT_FALSE(world.Shown("LeaderboardCanvas/LBPanel"));
  EXPECT_FALSE(world.Shell().isOpenLB);
  EXPECT_EQ(world.RowCount(), 0u) << "closing removes the rows";

  // A second reply with other rows: exactly its ten, in its order, and the earlier own entry
  // with the new rank (the reply carried no "user").
  ASSERT_TRUE(world.Deliver("LBR", {{"top10", TenRows("b", 5000)}, {"rank", "7"}}));
  // Some world time passes before counting, so that rows added or left over by a later step would
  // be counted too.
  world.Advance(0.2);
  ASSERT_EQ(world.RowCount(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(world.RowText(i, "UserName"), "b" + std::to_string(i));
  EXPECT_EQ(Own("UserName"), "Ana");
  EXPECT_EQ(Own("rank"), "7");

  // A reply with only a rank keeps the list and rebuilds the same rows, without doubling them.
  ASSERT_TRUE(world.Deliver("LBR", {{"rank", 8}}));
  world.Advance(0.2);
  EXPECT_EQ(world.RowCount(), 10u);
  EXPECT_EQ(world.RowText(9, "UserName"), "b9");
}

TEST_F(LeaderboardScreenTest, RowsKeepOneValueOfEachKindPerEntry) {
  // Coins appear both as number and as text, and three rows in the middle lack one key each. The
  // complete last row shows that a gap does not shift the values of the rows after it.
  Json rows = Json::array({Row("1", "Numbers", 1500, "4"), Row("2", "Text", "1500", "5"),
                           Json{{"_id", "3"}, {"pp", "6"}, {"coins", 70}},       // no name
                           Json{{"_id", "4"}, {"un", "NoCoins"}, {"pp", "8"}},   // no balance
                           Json{{"un", "NoPicture"}, {"coins", 10}},             // no picture
                           Row("6", "Last", 5, "9")});
  ASSERT_TRUE(world.Deliver("LBR", {{"top10", rows}}));
  ASSERT_EQ(world.RowCount(), 6u);
  struct Expect {
    const char* name;
    const char* coins;
    const char* picture;  // the row picture's resolved path; empty: none set
  };
  // A missing value must leave an empty slot at its own index. If the nameless third row left no
  // slot among the names, index 2 would show "NoCoins" instead of "", and every later name would
  // move up by one.
  const Expect expected[] = {{"Numbers", "1500", "User_avatar/4"}, {"Text", "1500", "User_avatar/5"},
                             {"", "70", "User_avatar/6"},          {"NoCoins", "", "User_avatar/8"},
                             {"NoPicture", "10", ""},              {"Last", "5", "User_avatar/9"}};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(world.RowText(i, "rank"), std::to_string(i + 1));
    EXPECT_EQ(world.RowText(i, "UserName"), expected[i].name);
    EXPECT_EQ(world.RowText(i, "UserCoins"), expected[i].coins);
    // The picture is reached through the i-th child of the row container, so this also checks that
    // the children stand in the order of the reply.
    auto* picture = world.Find(ServicesWorld::kRows)->Children().at(i)->Find("UserIcon/Image")->GetComponent<game::ProfileImage>();
    EXPECT_EQ(picture->profileImgPath, expected[i].picture);
  }
}

TEST_F(LeaderboardScreenTest, ALateReplyAfterClosingOpensTheScreenAgain) {
  // Opening and closing come before any "LBR", which leaves the reply to arrive at a closed
  // screen.
  world.Shell().OpenLeaderBoard();
  world.Shell().CloseLeaderBoardFromButton();
  EXPECT_FALSE(world.Shown("LeaderboardCanvas/LBPanel"));
  EXPECT_TRUE(world.Shown("PreloaderCanvas/PreloaderPanel")) << "closing from the button runs the interstitial step";
  // The handler opens the panel whether or not the user still waits for it; the one row proves
  // that the list is built as well.
  ASSERT_TRUE(world.Deliver("LBR", {{"top10", Json::array({Row("1", "Solo", 1)})}}));
  EXPECT_TRUE(world.Shown("LeaderboardCanvas/LBPanel"));
  EXPECT_EQ(world.RowCount(), 1u);
}

TEST_F(LeaderboardScreenTest, ACoinUpdateRewritesTheOpenLeaderboardsBalance) {
  world.Shell().OpenLeaderBoard();
  // No reply has been delivered here, so the new balance can only have come from this call.
  world.Shell().SetCoinsOnScreens("1350");
  EXPECT_EQ(Own("UserCoins"), "1350");
}

TEST_F(LeaderboardScreenTest, TheProfilePanelShowsWinsAndLossesAndIgnoresTies) {
  // The panel is the object that is shown and hidden, while bg is the path prefix of the texts and
  // the picture inside it.
  const std::string panel = "GameOverCanvas/UserProfilePanel";
  const std::string bg = std::string(ServicesWorld::kProfile);
  // Without any profile yet, the panel opens empty.
  ASSERT_TRUE(world.Deliver("DUPR", Json::object()));
  EXPECT_TRUE(world.Shown(panel));
  EXPECT_EQ(world.TextOf(bg + "UserName"), "");

  // Wins come as a number and losses as text, and both must be readable. The "tie" key is accepted
  // without failing the message, though no label is checked for it.
  ASSERT_TRUE(world.Deliver("DUPR", {{"userInfo", {{"_id", "u-2"}, {"un", "Bob"}, {"pp", "11"}, {"coins", 3400},
                                                    {"result", {{"win", 12}, {"lose", "5"}, {"tie", 2}}}}}}));
  EXPECT_EQ(world.TextOf(bg + "UserName"), "Bob");
  EXPECT_EQ(world.TextOf(bg + "CoinTxt"), "3400");
  EXPECT_EQ(world.TextOf(bg + "winGameTxt"), "12");
  EXPECT_EQ(world.TextOf(bg + "loseGameTxt"), "5");
  auto* picture = world.Find(bg + "UserImage/Image")->GetComponent<game::ProfileImage>();
  EXPECT_EQ(picture->profileImgPath, "User_avatar/11");
  // The picture component carries the id of the profile's user, u-2, not that of the signed-in
  // u-1.
  EXPECT_EQ(picture->myid, "u-2");

  // The panel has to be closed first, or finding it shown after the next reply would prove
  // nothing.
  world.Tap(bg + "CloseButton");
  EXPECT_FALSE(world.Shown(panel));
  // A reply without "userInfo" shows the previous profile again.
  ASSERT_TRUE(world.Deliver("DUPR", Json::object({{"other", 1}})));
  EXPECT_TRUE(world.Shown(panel));
  EXPECT_EQ(world.TextOf(bg + "UserName"), "Bob");
}

}  // namespace
