/*
 * Checks how parsed JSON becomes typed records through ObjectExtensions::ToObject. One form takes
 * the JSON value itself; the other takes a pointer to a message plus the key of the nested object
 * to map. Values are converted to the type of each field, keys missing from the JSON leave the
 * field at its default, and whatever cannot be mapped throws MessageError. Several failure checks
 * search the error text, so the key at fault has to appear in it.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/net/MessageError.hpp"
#include "game/net/ObjectExtensions.hpp"

namespace {

using game::ObjectExtensions;
using Json = nlohmann::ordered_json;

TEST(ObjectExtensionsTest, MapsEveryFieldOfEachRecord) {
  // Text and numbers are interchangeable on input: "1200" fills the numeric coins with 1200, 500.0
  // arrives as 500, and "TRUE" in capitals still counts as true.
  const auto player = ObjectExtensions::ToObject<game::PlayerInfo>(Json::parse(
      R"({"_id":"u1","un":"Ana","pp":"7","socketid":"s9","is_robot":"TRUE","coins":"1200","btc":500.0,
          "mv":"S","soscnt":3,"tut":0})"));
  EXPECT_EQ(player._id, "u1");
  EXPECT_EQ(player.un, "Ana");
  EXPECT_EQ(player.pp, "7");
  EXPECT_EQ(player.socketid, "s9");
  EXPECT_TRUE(player.is_robot);
  EXPECT_EQ(player.coins, 1200);
  EXPECT_EQ(player.btc, 500);
  EXPECT_EQ(player.mv, "S");
  EXPECT_EQ(player.soscnt, 3);
  EXPECT_EQ(player.tut, 0);

  // The target field decides the type: soscnt is a number in PlayerInfo but text here, so 2
  // becomes "2", and the numeric _id 42 becomes "42".
  const auto loser = ObjectExtensions::ToObject<game::RInfo>(
      Json::parse(R"({"_id":42,"un":"Bo","pp":null,"soscnt":2})"));
  EXPECT_EQ(loser._id, "42");
  EXPECT_EQ(loser.pp, "") << "null text stays absent";
  EXPECT_EQ(loser.soscnt, "2");

  const auto result = ObjectExtensions::ToObject<game::Result>(Json::parse(R"({"tie":false,"win":"3","lose":1})"));
  EXPECT_EQ(result.win, "3");
  EXPECT_EQ(result.lose, "1");
  // A boolean mapped to a text field is spelled with a capital, "False", not as JSON writes it.
  EXPECT_EQ(result.tie, "False");
}

TEST(ObjectExtensionsTest, CoinsAsTextOrNumberGiveTheSameRecordAndMissingKeysKeepDefaults) {
  const auto asText = ObjectExtensions::ToObject<game::UserInfo>(
      Json::parse(R"({"_id":"a","un":"Ana","pp":"3","coins":"1200"})"));
  const auto asNumber = ObjectExtensions::ToObject<game::UserInfo>(
      Json::parse(R"({"_id":"a","un":"Ana","pp":"3","coins":1200})"));
  EXPECT_EQ(asText.coins, 1200);
  EXPECT_EQ(asNumber.coins, 1200);
  EXPECT_EQ(asText.un, asNumber.un);

  const auto empty = ObjectExtensions::ToObject<game::PlayerInfo>(Json::object());
  EXPECT_EQ(empty._id, "");
  EXPECT_FALSE(empty.is_robot);
  EXPECT_EQ(empty.coins, 0);
  const auto some = ObjectExtensions::ToObject<game::UserInfo>(Json::parse(R"({"un":"Ana"})"));
  EXPECT_EQ(some.un, "Ana");
  EXPECT_EQ(some.coins, 0);
}

TEST(ObjectExtensionsTest, FailuresNameWhatCouldNotBeMapped) {
  struct Case {
    const char* json;
    const char* reason;  // part of the error text
  };
  // 2147483648 is one above the 32-bit maximum. -2147483648.6 would fit if its fraction were cut
  // off first, so the range has to be judged on the full value.
  const Case cases[] = {
      {R"({"_id":"a","un":"Ana","pp":"3","coins":1,"rank":1})", "rank"},
      {R"({"UN":"Ana"})", "UN"},
      {R"({"coins":"many"})", "coins"},
      {R"({"coins":null})", "coins"},
      {R"({"coins":2147483648})", "coins"},
      {R"({"coins":-2147483648.6})", "coins"},
      {R"({"un":{"first":"A"}})", "un"},
      {R"([])", "object"},
      {R"("text")", "object"},
      {R"(null)", "object"},
  };
  for (const auto& c : cases) {
    try {
      ObjectExtensions::ToObject<game::UserInfo>(Json::parse(c.json));
      ADD_FAILURE() << "mapped " << c.json;
    } catch (const game::MessageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.json << ": " << error.what();
    }
  }
  // Null is accepted for text fields but not for a boolean, and boolean text other than true or
  // false is refused.
  EXPECT_THROW(ObjectExtensions::ToObject<game::PlayerInfo>(Json::parse(R"({"is_robot":null})")), game::MessageError);
  EXPECT_THROW(ObjectExtensions::ToObject<game::PlayerInfo>(Json::parse(R"({"is_robot":"yes"})")), game::MessageError);
  EXPECT_THROW(ObjectExtensions::ToObject<game::Result>(Json::parse(R"({"Win":"1"})")), game::MessageError);
}

TEST(ObjectExtensionsTest, NestedObjectOfAMessage) {
  const Json data = Json::parse(R"({"user":{"un":"Ana","coins":5},"list":[1],"nothing":null})");
  EXPECT_EQ(ObjectExtensions::ToObject<game::UserInfo>(&data, "user").coins, 5);
  // An array, a null and a missing key all fail alike, with the requested key in the message.
  for (const char* key : {"list", "nothing", "absent"}) {
    try {
      ObjectExtensions::ToObject<game::UserInfo>(&data, key);
      ADD_FAILURE() << key;
    } catch (const game::MessageError& error) {
      EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(ObjectExtensions::ToObject<game::UserInfo>(nullptr, "user"), game::MessageError);
  // An error inside the nested object carries the outer key in front, so the log shows both
  // levels.
  const Json bad = Json::parse(R"({"user":{"rank":1}})");
  try {
    ObjectExtensions::ToObject<game::UserInfo>(&bad, "user");
    ADD_FAILURE();
  } catch (const game::MessageError& error) {
    EXPECT_NE(std::string(error.what()).find("\"user\": unexpected key \"rank\""), std::string::npos) << error.what();
  }
}

}  // namespace
