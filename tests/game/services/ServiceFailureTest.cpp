// Replies the screens cannot read: the message stops where it failed, what it stored before that
// stays, its follow-up does not run, and the next good message works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesWorld.hpp"
#include "game/net/Duprofile.hpp"
#include "game/net/Leaderboard.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/VideoData.hpp"
#include "game/present/RewardTimer.hpp"

namespace {

using gametest::Row;
using gametest::ServicesWorld;
using Json = nlohmann::ordered_json;

// A complete, readable user, used in a failing reply for its valid part and again in the good
// message that follows each failed "LBR".
const Json kUser = {{"_id", "u-1"}, {"un", "Ana"}, {"pp", "7"}, {"coins", 1200}};
// The two rows here are what the row count of 2 after the recovery message refers to.
const Json kGoodList = Json::array({Row("1", "One", 10), Row("2", "Two", 5)});

// One unreadable reply and what it may leave behind. The stored function receives the world,
// because some cases look at static values and others at the rows on screen.
struct Case {
  const char* name;
  const char* en;
  Json data;
  const char* screen;  // must stay hidden (empty: none to check)
  std::function<void(ServicesWorld&)> stored;  // what must hold afterwards (values stored before the failure)
};

TEST(ServiceFailureTest, UnreadableRepliesStopWhereTheyFail) {
  // The key order inside a reply matters, and ordered_json keeps it. With "top10" ahead of a bad
  // "rank" the list is already stored when reading stops; with a bad "user" ahead of "top10" the
  // list is never reached and stays null. Reordering the keys would change what a case tests.
  const std::vector<Case> cases = {
      {"rank that is not an integer", "LBR", {{"top10", kGoodList}, {"rank", "first"}}, "LeaderboardCanvas/LBPanel",
       [](ServicesWorld&) { EXPECT_NE(game::Leaderboard::top10List(), nullptr) << "the list read before the rank stays"; }},
      {"rank that is null", "LBR", {{"top10", kGoodList}, {"rank", nullptr}}, "LeaderboardCanvas/LBPanel", [](ServicesWorld&) {}},
      {"user with an extra key", "LBR", {{"top10", kGoodList}, {"user", {{"un", "Ana"}, {"rank", 3}}}},
       "LeaderboardCanvas/LBPanel", [](ServicesWorld&) { EXPECT_EQ(game::Leaderboard::user.un, ""); }},
      {"user in other letter case", "LBR", {{"user", {{"UN", "Ana"}}}, {"top10", kGoodList}},
       "LeaderboardCanvas/LBPanel", [](ServicesWorld&) { EXPECT_EQ(game::Leaderboard::top10List(), nullptr); }},
      {"a list that never came", "LBR", {{"user", kUser}, {"rank", 4}}, "LeaderboardCanvas/LBPanel",
       [](ServicesWorld&) { EXPECT_EQ(game::Leaderboard::rank, 4) << "values before the failure stay"; }},
      {"top10 that is not an array", "LBR", {{"top10", "ten"}}, "LeaderboardCanvas/LBPanel",
       [](ServicesWorld&) { EXPECT_EQ(game::Leaderboard::top10List(), nullptr); }},
      {"a row whose coins are not a number", "LBR", {{"top10", Json::array({Row("1", "One", "lots")})}},
       "", [](ServicesWorld& w) { EXPECT_EQ(w.RowCount(), 0u) << "no rows built"; }},
      {"a row that is not an object", "LBR", {{"top10", Json::array({"One"})}},
       "", [](ServicesWorld& w) { EXPECT_EQ(w.RowCount(), 0u) << "no rows built"; }},
      {"userInfo that is not an object", "DUPR", {{"userInfo", "Bob"}}, "GameOverCanvas/UserProfilePanel",
       [](ServicesWorld&) { EXPECT_EQ(game::Duprofile::userDic(), nullptr); }},
      {"a profile value that is null", "DUPR", {{"userInfo", {{"un", "Bob"}, {"coins", nullptr}}}},
       "GameOverCanvas/UserProfilePanel", [](ServicesWorld&) { EXPECT_EQ(game::Duprofile::un, "Bob"); }},
      {"a result with an extra key", "DUPR", {{"userInfo", {{"result", {{"win", 1}, {"draws", 2}}}}}},
       "GameOverCanvas/UserProfilePanel", [](ServicesWorld&) {}},
      {"video record without video", "VDR", {{"other", 1}}, "MainCanvas/HomePanel/SafeArea/RewardVideo",
       [](ServicesWorld&) { EXPECT_FALSE(game::VideoData::HasCounters()); }},
      {"video that is not an object", "SVDR", {{"video", "3"}}, "MainCanvas/RewardAdPanel",
       [](ServicesWorld&) { EXPECT_FALSE(game::VideoData::HasCounters()); }},
      {"video missing nextvideo", "SVDR", {{"video", {{"videocnt", "1"}, {"vcoins", "50"}}}}, "MainCanvas/RewardAdPanel",
       [](ServicesWorld&) { EXPECT_FALSE(game::VideoData::HasCounters()) << "none of the three is stored"; }},
      {"video count that is null", "VDR", {{"video", {{"videocnt", nullptr}, {"vcoins", "50"}, {"nextvideo", "0"}}}},
       "MainCanvas/HomePanel/SafeArea/RewardVideo", [](ServicesWorld&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases expect a null list or no counters although earlier cases stored good ones in
    // static members, so they depend on a new world starting with those values cleared.
    ServicesWorld world;
    world.StartAtHome();
    // Internet and a ready placement are provided so that a missing video can be put down to the
    // failed message and not to one of these conditions.
    game::NetworkManager::isInternetAvailable = true;
    world.video->SetReady("rewardedVideo", true);
    // Deliver returns false when the handler stopped part way, which is how the test tells a
    // failure from a reply that merely changed nothing.
    EXPECT_FALSE(world.Deliver(c.en, c.data)) << "the handler must not run to its end";
    // An empty screen name has '\0' as its first character, so the check is skipped for the
    // bad-row cases, which look at the row count instead.
    if (*c.screen) {
      EXPECT_FALSE(world.Shown(c.screen)) << c.screen << " opened";
    }
    EXPECT_TRUE(world.video->shows.empty());
    // This has to run before the good message below, which overwrites the stored values.
    c.stored(world);

    // The next good message of the same kind works.
    if (std::string(c.en) == "LBR") {
      EXPECT_TRUE(world.Deliver("LBR", {{"top10", kGoodList}, {"user", kUser}, {"rank", 1}}));
      EXPECT_EQ(world.RowCount(), 2u);
    } else if (std::string(c.en) == "DUPR") {
      // A name alone is enough for a profile; the other keys may be absent, unlike the three video
      // counters, which must come together.
      EXPECT_TRUE(world.Deliver("DUPR", {{"userInfo", {{"un", "Bob"}}}}));
      EXPECT_TRUE(world.Shown("GameOverCanvas/UserProfilePanel"));
    } else {
      // Both video events end up here. The good message is an "SVDR" even after a failed "VDR",
      // since its effect, the opened reward panel, can be checked without playing a video.
      EXPECT_TRUE(world.Deliver("SVDR", {{"video", {{"videocnt", "1"}, {"vcoins", "50"}, {"nextvideo", "0"}}}}));
      EXPECT_TRUE(world.Shown("MainCanvas/RewardAdPanel"));
    }
  }
}

// A count or a waiting time that does not read as a number leaves the button's parts as they were.
TEST(ServiceFailureTest, UnreadableCountersStopTheButtonsRefresh) {
  ServicesWorld world;
  world.StartAtHome();
  const std::string amount = std::string(ServicesWorld::kHome) + "RewardVideo/RewardWingsAmt/Text";
  // A good message first gives the button a known text, against which an unwanted refresh would
  // stand out.
  ASSERT_TRUE(world.Deliver("SVDR", {{"video", {{"videocnt", "2"}, {"vcoins", "50"}, {"nextvideo", "0"}}}}));
  ASSERT_EQ(world.TextOf(amount), "+50 WINGS");
  // The coins change along with the bad count: had the refresh gone on, the text would read "+60
  // WINGS".
  game::VideoData::Store("two", "60", "0");
  world.Shell().SetVideoiconData();
  EXPECT_EQ(world.TextOf(amount), "+50 WINGS");
  // Now the count is readable and selects the countdown, but the time is not, so the repeating
  // tick must never be scheduled.
  game::VideoData::Store("0", "60", "soon");
  world.Shell().SetVideoiconData();
  EXPECT_FALSE(world.Find(std::string(ServicesWorld::kHome) + "RewardVideo/RewardWingsAmt/TimeText")
                   ->GetComponent<game::RewardTimer>()
                   ->IsInvoking(game::RewardTimer::kTickName));
}

}  // namespace
