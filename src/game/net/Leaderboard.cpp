/*
 * Keeps the latest leaderboard rows, own entry and rank across replies. SetLeaderboardData updates
 * whichever keys arrive, then signals the leaderboard event once a list is held. Clear drops the
 * list and resets the other two.
 */
#include "game/net/Leaderboard.hpp"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ObjectExtensions.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

std::optional<Json>& StoredList() {
  static std::optional<Json> list;
  return list;
}

const bool kRegistered = engine::ProcessState::Register("game.Leaderboard", [] { Leaderboard::Clear(); });

}  // namespace

const Json* Leaderboard::top10List() {
  const auto& list = StoredList();
  return list ? &*list : nullptr;
}

void Leaderboard::Clear() {
  StoredList().reset();
  user = UserInfo{};
  rank = 0;
}

void Leaderboard::SetLeaderboardData(const Json* data) {
  if (data == nullptr) throw MessageError("the leaderboard has no data object");
  // Values are stored as they are met, so a throw at a later key keeps those already read.
  for (const auto& [key, value] : data->items()) {
    if (key == "top10") {
      // Null throws and leaves the old list in place, while any other non-array discards it.
      if (value.is_null()) throw MessageError("\"top10\" is null");
      if (value.is_array()) StoredList() = value;
      else StoredList().reset();
    } else if (key == "user") {
      user = ObjectExtensions::ToObject<UserInfo>(data, key);
    } else if (key == "rank") {
      const std::string text = ReadText(data, key);
      const std::optional<int> parsed = ParseInt(text);
      // Thrown before the assignment, so an unreadable rank keeps the previous one.
      if (!parsed) throw MessageError("\"rank\" is not an integer: \"" + text + "\"");
      rank = *parsed;
    }
  }
  if (top10List() == nullptr) throw MessageError("no leaderboard list has arrived; nothing to show");
  FollowRecord(RecordEvent::Leaderboard, "the leaderboard");
}

}  // namespace game
