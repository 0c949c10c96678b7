#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

// Where the leaderboard, profile, reward-video and daily-bonus records hand over to the screens:
// the one place that knows which screen operation follows a stored record. Each step that finds
// no shell (or no video-ad component) in the scene throws MessageError, so the message is
// reported as dropped rather than silently half-handled.
struct ServiceFollowUps {
  // "LBR": the leaderboard screen with the list, then the user's own entry with its rank.
  static void AfterLeaderboard(const nlohmann::ordered_json& top10List, int rank);
  // "DUPR": the user-profile panel.
  static void AfterProfile();
  // "VDR" / "SVDR": the reward-video button, then the video ("VDR") or the reward panel ("SVDR").
  static void AfterVideoData(std::string_view en);
  // "CCR": the daily-bonus coin flight, which closes the daily-bonus screen.
  static void AfterDailyBonusClaim();
};

// Registers the handlers of "LBR", "DUPR", "VDR", "SVDR" and "CCR" in the dispatch table.
void RegisterServices();

}  // namespace game
