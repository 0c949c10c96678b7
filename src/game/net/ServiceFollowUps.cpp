/*
 * Links service messages to screen operations: RegisterServices fills the dispatch table, and the
 * After functions fetch the shell and call it. ShellFor throws when there is none, so no screen
 * call runs then. The "CCR" handler goes straight to its follow-up, while the others pass their
 * data on first.
 */
#include "game/net/ServiceFollowUps.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "game/net/Duprofile.hpp"
#include "game/net/Leaderboard.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ResHandlers.hpp"
#include "game/net/ShellFor.hpp"
#include "game/net/VideoData.hpp"

namespace game {

void ServiceFollowUps::AfterLeaderboard(const nlohmann::ordered_json& top10List, int rank) {
  Shell& shell = ShellFor("the leaderboard");
  shell.OpenLeaderBoardCanvas(top10List);
  shell.SetUserDataOnLBScreen(rank);
}

void ServiceFollowUps::AfterProfile() { ShellFor("the user profile").OpenUserProfile(); }

// A name other than "VDR" and "SVDR" gets only the SetVideoiconData call, which has already run
// when the missing component is reported.
void ServiceFollowUps::AfterVideoData(std::string_view en) {
  Shell& shell = ShellFor("the reward video");
  shell.SetVideoiconData();
  if (en == "VDR") {
    if (!shell.PlayRewardedVideo()) throw MessageError("no video-ad component to play the video");
  } else if (en == "SVDR") {
    shell.RewardVideoArrived();
    shell.OpenRewardPanel();
  }
}

void ServiceFollowUps::AfterDailyBonusClaim() { ShellFor("the daily-bonus claim").DBCanvasClose(); }

void RegisterServices() {
  // SetResHandler replaces an existing entry, so a repeated call still leaves one handler per
  // name.
  SetResHandler("LBR", [](std::string_view, const nlohmann::ordered_json* data) { Leaderboard::SetLeaderboardData(data); });
  SetResHandler("DUPR", [](std::string_view, const nlohmann::ordered_json* data) { Duprofile::SetUserData(data); });
  SetResHandler("VDR", [](std::string_view en, const nlohmann::ordered_json* data) { SetVideoData(en, data); });
  SetResHandler("SVDR", [](std::string_view en, const nlohmann::ordered_json* data) { SetVideoData(en, data); });
  // The client reads nothing from the claim's answer.
  SetResHandler("CCR", [](std::string_view, const nlohmann::ordered_json*) { ServiceFollowUps::AfterDailyBonusClaim(); });
}

}  // namespace game
