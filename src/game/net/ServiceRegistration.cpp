/*
 * Fills the dispatch table for the service messages: the record handlers pass the data on to their
 * readers, and the claim raises its event directly.
 */
#include "game/net/ServiceRegistration.hpp"

#include <nlohmann/json.hpp>

#include "game/net/Duprofile.hpp"
#include "game/net/Leaderboard.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ResHandlers.hpp"
#include "game/net/VideoData.hpp"

namespace game {

void RegisterServices() {
  SetResHandler("LBR", [](std::string_view, const nlohmann::ordered_json* data) { Leaderboard::SetLeaderboardData(data); });
  SetResHandler("DUPR", [](std::string_view, const nlohmann::ordered_json* data) { Duprofile::SetUserData(data); });
  // Both video names share one function, so en is passed along as well.
  SetResHandler("VDR", [](std::string_view en, const nlohmann::ordered_json* data) { SetVideoData(en, data); });
  SetResHandler("SVDR", [](std::string_view en, const nlohmann::ordered_json* data) { SetVideoData(en, data); });
  // The client reads nothing from the claim's answer.
  SetResHandler("CCR", [](std::string_view, const nlohmann::ordered_json*) {
    // When no listener takes the event this throws, and DispatchRes returns false.
    FollowRecord(RecordEvent::DailyBonusClaimed, "the daily-bonus claim");
  });
}

}  // namespace game
