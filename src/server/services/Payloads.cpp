#include "server/services/Payloads.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace server {
namespace {

// The client reads a leaderboard balance as a 32-bit integer and drops the whole list on a larger one.
std::int64_t ClientInt(std::int64_t value) {
  return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

nlohmann::ordered_json BoardRow(const BoardEntry& entry) {
  nlohmann::ordered_json row;
  row["_id"] = AccountIdText(entry.id);
  row["un"] = entry.name;
  row["pp"] = entry.picture;
  row["coins"] = ClientInt(entry.coins);
  return row;
}

}  // namespace

nlohmann::ordered_json VideoCounters(const VideoState& video) {
  nlohmann::ordered_json counters;
  counters["videocnt"] = video.remaining;
  counters["vcoins"] = video.coinsPerVideo;
  counters["nextvideo"] = video.secondsToNext;
  return counters;
}

nlohmann::ordered_json UserRecordPayload(const SignInResult& signIn) {
  nlohmann::ordered_json data;
  data["UserId"] = AccountIdText(signIn.user.id);
  data["ult"] = signIn.user.loginType;
  data["un"] = signIn.user.name;
  data["pp"] = signIn.user.picture;
  data["coins"] = signIn.user.coins;
  data["dab"] = signIn.bonus.available;
  data["COLLECT_COINS"] = signIn.bonus.amount;
  data["BONUS_DAY"] = signIn.bonus.day;
  data["video"] = VideoCounters(signIn.video);
  return data;
}

nlohmann::ordered_json VideoPayload(const VideoState& video) {
  nlohmann::ordered_json data;
  data["video"] = VideoCounters(video);
  return data;
}

nlohmann::ordered_json LeaderboardPayload(const LeaderboardPage& board) {
  nlohmann::ordered_json data;
  data["top10"] = nlohmann::ordered_json::array();
  for (const BoardEntry& entry : board.top) {
    data["top10"].push_back(BoardRow(entry));
  }
  if (board.user) {
    data["user"] = BoardRow(*board.user);
    data["rank"] = board.rank;
  }
  return data;
}

nlohmann::ordered_json ProfilePayload(const User& user) {
  nlohmann::ordered_json info;
  info["_id"] = AccountIdText(user.id);
  info["un"] = user.name;
  info["pp"] = user.picture;
  info["coins"] = user.coins;
  info["result"] = {{"win", user.wins}, {"lose", user.losses}, {"tie", user.ties}};
  nlohmann::ordered_json data;
  data["userInfo"] = std::move(info);
  return data;
}

nlohmann::ordered_json CoinsPayload(std::int64_t coins) {
  nlohmann::ordered_json data;
  data["coins"] = coins;
  return data;
}

}  // namespace server
