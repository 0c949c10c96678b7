#pragma once

namespace game {

// Registers the handlers of the service records in the dispatch table: "LBR" (leaderboard),
// "DUPR" (a player's profile), "VDR" and "SVDR" (the reward video) and "CCR" (the daily bonus
// claimed). Each stores its record and tells the screens through FollowRecord.
void RegisterServices();

}  // namespace game
