#pragma once

#include <nlohmann/json_fwd.hpp>

#include "game/net/UserInfo.hpp"

namespace game {

// The last leaderboard the server sent ("LBR"): the rows to list, the user's own entry and rank.
// Each key of a reply is optional; a reply without one keeps the earlier value. The rows themselves
// are read by the leaderboard list (LeaderBoard); this holder keeps them as they arrived.
class Leaderboard {
 public:
  // The "top10" array; null until a reply carried an array (a non-array value makes it absent).
  static const nlohmann::ordered_json* top10List();
  static inline UserInfo user;
  static inline int rank = 0;

  // Reads the keys in arrival order, then opens the leaderboard with the list and the own entry.
  // Throws MessageError at an unreadable value, or before opening when no list was ever stored.
  static void SetLeaderboardData(const nlohmann::ordered_json* data);

  static void Clear();
};

}  // namespace game
