#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/services/Payloads.hpp"

namespace server::test {
namespace {

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) {
    keys.push_back(item.key());
  }
  return keys;
}

using Keyset = std::vector<std::string>;

TEST(PayloadsTest, UserRecordCarriesExactlyTheSignInKeys) {
  SignInResult signIn;
  signIn.user = User{42, "Guest", "Ann", "3", 5000};
  signIn.bonus = BonusState{true, 2, 150};
  signIn.video = VideoState{4, 50, 0};
  const nlohmann::ordered_json data = UserRecordPayload(signIn);
  EXPECT_EQ(Keys(data), (Keyset{"UserId", "ult", "un", "pp", "coins", "dab", "COLLECT_COINS", "BONUS_DAY", "video"}));
  EXPECT_EQ(data["UserId"], "42");
  EXPECT_EQ(data["dab"], true);
  EXPECT_EQ(data["COLLECT_COINS"], 150);
  EXPECT_EQ(data["BONUS_DAY"], 2);
  EXPECT_EQ(Keys(data["video"]), (Keyset{"videocnt", "vcoins", "nextvideo"}));
  EXPECT_EQ(VideoPayload(signIn.video).dump(), R"({"video":{"videocnt":4,"vcoins":50,"nextvideo":0}})");
}

TEST(PayloadsTest, LeaderboardRowsAndUserMatchUserInfo) {
  LeaderboardPage board;
  board.ok = true;
  board.top = {BoardEntry{7, "Bea", "https://x.example/p", 9000}, BoardEntry{3, "Ann", "3", 5000}};
  board.user = board.top[1];
  board.rank = 2;
  const nlohmann::ordered_json data = LeaderboardPayload(board);
  EXPECT_EQ(Keys(data), (Keyset{"top10", "user", "rank"}));
  ASSERT_EQ(data["top10"].size(), 2u);
  for (const auto& row : data["top10"]) {
    EXPECT_EQ(Keys(row), (Keyset{"_id", "un", "pp", "coins"}));
  }
  EXPECT_EQ(Keys(data["user"]), (Keyset{"_id", "un", "pp", "coins"}));
  EXPECT_EQ(data["user"]["_id"], "3");
  EXPECT_EQ(data["rank"], 2);

  board.user.reset();
  EXPECT_EQ(Keys(LeaderboardPayload(board)), (Keyset{"top10"}));
  EXPECT_EQ(LeaderboardPayload(LeaderboardPage{}).dump(), R"({"top10":[]})");
}

TEST(PayloadsTest, ProfileMatchesTheProfileRecordAndResult) {
  User user{9, "Robot", "Robo", "7", 0, true, false, 3, 4, 1};
  const nlohmann::ordered_json data = ProfilePayload(user);
  EXPECT_EQ(Keys(data), (Keyset{"userInfo"}));
  EXPECT_EQ(Keys(data["userInfo"]), (Keyset{"_id", "un", "pp", "coins", "result"}));
  EXPECT_EQ(data["userInfo"]["result"].dump(), R"({"win":3,"lose":4,"tie":1})");
  EXPECT_EQ(CoinsPayload(1200).dump(), R"({"coins":1200})");
}

}  // namespace
}  // namespace server::test
