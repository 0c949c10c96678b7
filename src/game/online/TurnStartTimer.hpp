#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The last turn start ("TST"): whose turn begins and how long it lasts. Process-wide; the turn ring
// (Timer, through PlayingController::TurnStartTimerAnim) reads the length.
struct TurnStartTimer {
  static std::string tosTST;  // user id of the player whose turn starts
  static float tstTimer;      // the turn's length in seconds

  // "TST": "tos" and "timer" in any order, then PlayingController::SwitchOnlinePlayerTurn.
  static void GettstData(const nlohmann::ordered_json* data);
};

}  // namespace game
