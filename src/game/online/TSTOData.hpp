#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The last turn time-out ("TSTO"): whose turn ran out. It only empties that side's ring; the next
// "TST" decides who moves.
struct TSTOData {
  static std::string tosTSTO;

  // "TSTO": "tos", then PlayingController::TurnStopTimerAnim.
  static void GettstoData(const nlohmann::ordered_json* data);
};

}  // namespace game
