// The online result panel built from "RST": every way a match ends, from either side.
#include <gtest/gtest.h>

#include <string>

#include "game/online/ResultTable.hpp"
#include "support/game/OnlineWorld.hpp"

namespace {

using onlinetest::kWin;

// One way for a match to end, seen from one side: the same type gives different texts and emblems
// depending on iWin.
struct ResultCase {
  const char* name;
  const char* type;  // nullptr: the record carries no "type"
  bool iWin;
  const char* headline;
  const char* left;  // nullptr: "LeftTxt" hidden
  bool cong;
  bool oops;
};
// Makes GoogleTest print the case name rather than the bytes of the struct.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultPanelTest : public ::testing::TestWithParam<ResultCase> {
 protected:
  void SetUp() override {
    world.StartAtHome();
    world.StartMatch("Red", true);
  }
  // Builds an "RST" record with the local player on the winning or the losing side; Record("win",
  // false) puts "Them" under "win" and "Me" under "lose". The count is a number for one player and
  // a string for the other, and the coins are a string, so both spellings have to be read. A null
  // type leaves the key out altogether.
  std::string Record(const char* type, bool iWin) {
    const std::string me = R"({"_id":"me-1","un":"Me","pp":"4","soscnt":4})";
    const std::string them = R"({"_id":"them-2","un":"Them","pp":"9","soscnt":"2"})";
    std::string json = R"({"win":)" + (iWin ? me : them) + R"(,"lose":)" + (iWin ? them : me) + R"(,"wincoins":"180")";
    if (type) json += R"(,"type":")" + std::string(type) + "\"";
    return json + "}";
  }
  onlinetest::OnlineWorld world;
};

// Swapping the side must swap names, counts and pictures together, so a panel that always put the
// local player in the same place would fail half of the rows.
TEST_P(ResultPanelTest, HeadlineEmblemsAndBothPlayersFollowTheEndingAndTheSide) {
  const ResultCase& c = GetParam();
  world.Deliver("RST", Record(c.type, c.iWin));
  ASSERT_TRUE(world.Shown("GameOverCanvas/MultiplayerGameOverPanel"));
  EXPECT_TRUE(world.Shown("MainCanvas/MultiplayerPlayingScreenBg")) << "the match stays below the panel";
  EXPECT_EQ(world.TextOf(kWin + "ParaText"), c.headline);
  EXPECT_EQ(world.Shown(kWin + "LeftTxt"), c.left != nullptr);
  // Guards the comparison, since a null pointer cannot be compared with a string.
  if (c.left) {
    EXPECT_EQ(world.TextOf(kWin + "LeftTxt"), c.left);
  }
  EXPECT_EQ(world.Shown(kWin + "Cong"), c.cong);
  EXPECT_EQ(world.Shown(kWin + "Oops"), c.oops);
  EXPECT_TRUE(world.Shown(kWin + "Crown"));
  EXPECT_FALSE(world.Shown(kWin + "Draw"));
  EXPECT_EQ(world.TextOf(kWin + "WinUserName"), c.iWin ? "Me" : "Them");
  EXPECT_EQ(world.TextOf(kWin + "LoseUserName"), c.iWin ? "Them" : "Me");
  // Me has 4 and Them 2 in both kinds of record, so the count has to move with its player.
  EXPECT_EQ(world.TextOf(kWin + "WinSOSCount"), c.iWin ? "SOS : 4" : "SOS : 2");
  EXPECT_EQ(world.TextOf(kWin + "LoseSOSCount"), c.iWin ? "SOS : 2" : "SOS : 4");
  // The picture is named by the player's "pp" and "_id", so 4 and me-1 give User_avatar/4|me-1.
  EXPECT_EQ(world.PictureOf(kWin + "WinUserProfile/Image"), c.iWin ? "User_avatar/4|me-1" : "User_avatar/9|them-2");
  EXPECT_EQ(world.PictureOf(kWin + "LoseUserProfile/Image"), c.iWin ? "User_avatar/9|them-2" : "User_avatar/4|me-1");
}

// Only the side that stayed reads that the opponent left, while a time-out is told to both sides
// in different words. The last row needs a start without the type of an earlier match: a
// "time_out" left behind would show "Time-Out!".
INSTANTIATE_TEST_SUITE_P(
    Endings, ResultPanelTest,
    ::testing::Values(
        ResultCase{"WinPlayedOut", "win", true, "You win 180 wings", nullptr, true, false},
        ResultCase{"WinOpponentLeft", "disconnect", true, "You win 180 wings", "Opponent Left!", true, false},
        ResultCase{"WinOpponentTimedOut", "time_out", true, "You win 180 wings", "Opponent Time-Out!", true, false},
        ResultCase{"LossPlayedOut", "win", false, "You Lost!", nullptr, false, true},
        ResultCase{"LossAfterLeaving", "disconnect", false, "You Lost!", nullptr, false, true},
        ResultCase{"LossOnTime", "time_out", false, "You Lost!", "Time-Out!", false, true},
        ResultCase{"NoTypeEverReceived", nullptr, false, "You Lost!", nullptr, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartAtHome();
    world.StartMatch("Red", true);
  }
  onlinetest::OnlineWorld world;
};

// A draw shows both of its players, never those of the panel's previous match; the counts stay 0.
TEST_F(DrawTest, TieShowsMatchDrawWithBothPlayersAndBothCountsZero) {
  // Fills the panel with another opponent first, so a tie that failed to write the names and
  // pictures would still show "Old".
  world.Deliver(
      "RST",
      R"({"win":{"_id":"old-7","un":"Old","pp":"12","soscnt":"3"},"lose":{"_id":"me-1","un":"Me","pp":"4","soscnt":"1"},"wincoins":180,"type":"win"})");
  world.Deliver(
      "RST",
      R"({"win":{"_id":"them-2","un":"Them","pp":"9","soscnt":"5"},"lose":{"_id":"me-1","un":"Me","pp":"4","soscnt":"5"},"wincoins":0,"type":"tie"})");
  EXPECT_EQ(world.TextOf(kWin + "ParaText"), "Match Draw");
  EXPECT_TRUE(world.Shown(kWin + "Draw"));
  for (const char* hidden : {"Oops", "Cong", "Crown", "LeftTxt"}) EXPECT_FALSE(world.Shown(kWin + hidden)) << hidden;
  // The record says 5 for both players, so the zeros come from the tie and not from the data.
  EXPECT_EQ(world.TextOf(kWin + "WinSOSCount"), "0");
  EXPECT_EQ(world.TextOf(kWin + "LoseSOSCount"), "0");
  EXPECT_EQ(world.TextOf(kWin + "WinUserName"), "Them");
  EXPECT_EQ(world.TextOf(kWin + "LoseUserName"), "Me");
  EXPECT_EQ(world.PictureOf(kWin + "WinUserProfile/Image"), "User_avatar/9|them-2");
  EXPECT_EQ(world.PictureOf(kWin + "LoseUserProfile/Image"), "User_avatar/4|me-1");
  // A later record without "type" keeps the tie of the match before.
  world.Deliver("RST", R"({"wincoins":0})");
  // The type is static and is replaced only when a record carries one, so the record above, with
  // nothing but coins, is still shown as a draw.
  EXPECT_EQ(game::ResultTable::type, "tie");
  EXPECT_EQ(world.TextOf(kWin + "ParaText"), "Match Draw");
}

}  // namespace
