/*
 * Feeds sign-in records, online records and coin updates to the game as parsed JSON and checks
 * where their values end up: the static holders, the player profile, the stored preferences and
 * the text on the panels. A record is read key by key into its holder, then saved to the profile,
 * and then opens the home screen or the daily bonus. An unreadable value throws MessageError
 * before the saving and opening, though values already read stay in the holder. The holders are
 * static, so one record's values are still there when the next arrives.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/net/MessageError.hpp"
#include "game/net/UserData.hpp"
#include "game/net/VideoData.hpp"
#include "game/profile/PlayerData.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using Json = nlohmann::ordered_json;

// The game at its first screen with a guest profile, as when the sign-in reply arrives.
class UserRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { world.LaunchToFirstScreen(); }

  static void Spr(const char* json) {
    // The parsed data lives only for this call, so the values checked afterwards are the game's
    // own copies. A MessageError is not caught here; tests that expect one call the reader
    // directly.
    const Json data = Json::parse(json);
    game::UserDataFromDict(&data);
  }
  static void Omr(const char* json) {
    const Json data = Json::parse(json);
    game::OMUserDataFromDict(&data);
  }

  GameWorld world;
};

TEST_F(UserRecordsTest, RecordWithOnlyIdAndCoinsKeepsTheOtherProfileValues) {
  // Both are copied before any record arrives, to be compared later with what the save wrote.
  const std::string name = game::PlayerData::userName;
  const std::string picture = game::PlayerData::ppID;
  ASSERT_FALSE(name.empty());
  // The coins come as a JSON number and are kept as text: 250 becomes "250" in the holder, the
  // preferences and the profile.
  Spr(R"({"UserId":"u-17","coins":250})");
  EXPECT_EQ(game::PlayerData::_myid, "u-17");
  EXPECT_EQ(game::UserData::coins, "250");
  EXPECT_EQ(world.Prefs().GetString("usercoins"), "250");
  EXPECT_EQ(game::PlayerData::myCoins, "250");
  // Nothing has carried login type, name or picture yet: the profile keeps its own.
  EXPECT_EQ(world.Prefs().GetString("userlogintype"), "Guest");
  EXPECT_EQ(world.Prefs().GetString("username"), name);
  EXPECT_EQ(world.Prefs().GetString("userprofilepic"), picture);

  // Numbers and strings are mixed on purpose: 100 and "3" both end as text. The key "rank" has no
  // place in the record and must not stop it.
  Spr(R"({"UserId":"u-17","ult":"Guest","un":"Ana","pp":"12","coins":"300","fId":"","dab":"False",
          "COLLECT_COINS":100,"BONUS_DAY":"3","rank":9})");
  EXPECT_EQ(world.Prefs().GetString("username"), "Ana");
  EXPECT_EQ(game::UserData::collect_coins, "100");
  EXPECT_EQ(game::UserData::bonusDay, "3");
  // A later record without name and picture saves the holder's earlier ones.
  Spr(R"({"coins":"310"})");
  EXPECT_EQ(world.Prefs().GetString("username"), "Ana");
  EXPECT_EQ(world.Prefs().GetString("userprofilepic"), "12");
  EXPECT_EQ(world.Prefs().GetString("usercoins"), "310");
  EXPECT_EQ(game::PlayerData::_myid, "u-17") << "the holder's id is copied again";
}

TEST_F(UserRecordsTest, DabAcceptsBooleansAndTrueFalseTextInAnyCase) {
  struct Case {
    const char* dab;
    bool value;
  };
  // The text is spliced in as raw JSON, so true is a boolean while "TRUE" with its quotes is a
  // string. The expected values alternate, so a record that left dab untouched would fail from one
  // case to the next.
  for (const Case c : {Case{"true", true}, Case{"false", false}, Case{R"("TRUE")", true}, Case{R"("fAlse")", false}}) {
    Spr((std::string(R"({"dab":)") + c.dab + "}").c_str());
    EXPECT_EQ(game::UserData::dab, c.value) << c.dab;
  }
}

TEST_F(UserRecordsTest, UnreadableValueStopsTheRecordWhereItIs) {
  struct Case {
    const char* json;  // "un" is always read before the failing key, "coins" after it
  };
  const Case cases[] = {
      {R"({"un":"Ana","dab":"maybe","coins":"5"})"},
      {R"({"un":"Ana","dab":1,"coins":"5"})"},
      {R"({"un":"Ana","dab":null,"coins":"5"})"},
      {R"({"un":"Ana","video":"3","coins":"5"})"},
      {R"({"un":"Ana","video":null,"coins":"5"})"},
      {R"({"un":"Ana","video":{"videocnt":"1","vcoins":"5"},"coins":"5"})"},
      {R"({"un":"Ana","video":{"videocnt":"1","vcoins":"5","nextvideo":null},"coins":"5"})"},
      {R"({"un":"Ana","UserId":null,"coins":"5"})"},
      {R"({"un":"Ana","pp":{"id":3},"coins":"5"})"},
      {R"({"un":"Ana","BONUS_DAY":[1],"coins":"5"})"},
  };
  // Read once before the loop: the preferences outlast the launches inside it, so each case must
  // still find this name.
  const std::string storedName = world.Prefs().GetString("username");
  for (const auto& c : cases) {
    // Each case starts from its own launch, so that its checks concern its own record and not the
    // "Ana" of the case before.
    world.Launch();
    world.Advance(3.2);
    // Parsed outside EXPECT_THROW, so a mistake in the test's JSON cannot pass for the expected
    // error.
    const Json data = Json::parse(c.json);
    EXPECT_THROW(game::UserDataFromDict(&data), game::MessageError) << c.json;
    EXPECT_EQ(game::UserData::un, "Ana") << "values before the failing key stay: " << c.json;
    EXPECT_EQ(game::UserData::coins, "") << "keys after it are not read: " << c.json;
    EXPECT_EQ(game::PlayerData::_myid, "") << c.json;
    EXPECT_EQ(world.Prefs().GetString("username"), storedName) << "nothing is saved: " << c.json;
  }
  EXPECT_THROW(game::UserDataFromDict(nullptr), game::MessageError);

  // The next record is read as usual.
  Spr(R"({"UserId":"u2","un":"Bo"})");
  EXPECT_EQ(game::PlayerData::_myid, "u2");
  EXPECT_EQ(world.Prefs().GetString("username"), "Bo");
}

TEST_F(UserRecordsTest, OnlineRecordFillsItsOwnHolderOnly) {
  Spr(R"({"UserId":"u1","coins":"500","dab":false})");
  // Same user, second holder: UserData stays at 500 while OMUserData and the latest record go to
  // 900. The stored "usercoins" has one slot for both, so the later record wins there.
  Omr(R"({"UserId":"u1","coins":"900","dab":true,"COLLECT_COINS":"50"})");
  EXPECT_EQ(game::UserData::coins, "500") << "each holder keeps its own";
  EXPECT_EQ(game::LatestUserRecord::coins, "900") << "the room panel opens with the latest record's balance";
  EXPECT_FALSE(game::UserData::dab);
  EXPECT_EQ(game::OMUserData::coins, "900");
  EXPECT_TRUE(game::OMUserData::dab);
  EXPECT_EQ(game::OMUserData::collect_coins, "50");
  EXPECT_EQ(world.Prefs().GetString("usercoins"), "900") << "both records save the profile";
}

TEST_F(UserRecordsTest, CoinUpdateRewritesTheBalanceOnShowingPanelsOnly) {
  world.Find("LoginCanvas")->SetActive(false);
  auto& shell = world.Shell();
  // One panel showing and one hidden, so a single update can be checked for both the rewriting and
  // the leaving alone.
  game::GameController::Show(shell.homePanel);
  game::GameController::Hide(shell.selectRoomPanel);
  engine::GameObject* roomCoins = game::GameController::ScreenOf(shell.selectRoomPanel)->FindInDescendants("UserCoins");
  ASSERT_NE(roomCoins, nullptr);
  // A copy of the text, not a reference, since the label itself is read again after the update.
  const std::string roomText = roomCoins->GetComponent<engine::Text>()->text;

  const Json data = Json::parse(R"({"coins":1200})");
  game::UpdateCoinsFromDict(&data);
  EXPECT_EQ(game::PlayerData::myCoins, "1200");
  EXPECT_EQ(world.Prefs().GetString("usercoins"), "1200");
  EXPECT_EQ(world.TextOf("MainCanvas/HomePanel/SafeArea/UserCoins"), "1200");
  EXPECT_EQ(roomCoins->GetComponent<engine::Text>()->text, roomText);

  // The key absent, the key misspelt, and the key present but null: each has to throw, and the
  // balance stays at the 1200 of the good update.
  for (const char* bad : {R"({})", R"({"coin":5})", R"({"coins":null})"}) {
    const Json badData = Json::parse(bad);
    EXPECT_THROW(game::UpdateCoinsFromDict(&badData), game::MessageError) << bad;
  }
  EXPECT_THROW(game::UpdateCoinsFromDict(nullptr), game::MessageError);
  EXPECT_EQ(game::PlayerData::myCoins, "1200") << "a dropped update changes nothing";
}

TEST_F(UserRecordsTest, SignInOpensHomeWithTheDailyBonusOnlyWhenDue) {
  Spr(R"({"UserId":"u1","un":"Ana","coins":"250","dab":false,
          "video":{"videocnt":2,"vcoins":"50","nextvideo":"0"}})");
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("DailyBonusCanvas"));
  EXPECT_EQ(world.TextOf("MainCanvas/HomePanel/SafeArea/UserCoins"), "250");
  EXPECT_EQ(game::VideoData::videocnt, "2");
  EXPECT_EQ(game::VideoData::vcoins, "50");
  EXPECT_EQ(game::VideoData::nextvideo, "0");

  // This record carries no coins and no id, only a due bonus; that is enough to open the bonus
  // canvas. The text "True" counts as true and the number 4 shows as "4".
  Spr(R"({"dab":"True","COLLECT_COINS":"100","BONUS_DAY":4})");
  EXPECT_TRUE(world.Shown("DailyBonusCanvas"));
  EXPECT_EQ(world.TextOf("DailyBonusCanvas/DBPanel/Bg/CoinText"), "100");
  EXPECT_EQ(world.TextOf("DailyBonusCanvas/DBPanel/Bg/CalenderBg/DayTxt"), "4");
}

TEST_F(UserRecordsTest, UnreadableRecordOpensNothing) {
  // Home is hidden first; otherwise the check below could not tell a panel opened by the record
  // from one already showing.
  game::GameController::Hide(world.Shell().homePanel);
  // The video part has a readable videocnt but no vcoins or nextvideo. Its values are stored all
  // together or not at all, unlike the outer record, which keeps what it read before the failure.
  const Json data = Json::parse(R"({"UserId":"u1","dab":"True","COLLECT_COINS":"100","video":{"videocnt":1}})");
  EXPECT_THROW(game::UserDataFromDict(&data), game::MessageError);
  EXPECT_FALSE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown("DailyBonusCanvas"));
  EXPECT_EQ(game::VideoData::videocnt, "") << "an incomplete video record stores none of its values";
}

TEST_F(UserRecordsTest, OnlineEntryShowsADueBonusFromItsOwnRecord) {
  // No sign-in record comes first, so the 70 on the canvas can only be from the online record, and
  // UserData::dab is still false.
  Omr(R"({"UserId":"u1","dab":true,"COLLECT_COINS":"70","BONUS_DAY":"2"})");
  EXPECT_TRUE(world.Shown("DailyBonusCanvas"));
  EXPECT_EQ(world.TextOf("DailyBonusCanvas/DBPanel/Bg/CoinText"), "70");
  EXPECT_FALSE(game::UserData::dab);
}

}  // namespace
