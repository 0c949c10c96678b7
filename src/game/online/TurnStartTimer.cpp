/*
 * Takes in the turn start message: GettstData stores the player and the turn length in statics,
 * then tells the match driver to switch turns. Both statics must be set before that call, because
 * the turn ring reads its length from here.
 */
#include "game/online/TurnStartTimer.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/board/PlayingController.hpp"
#include "game/net/MessageError.hpp"
#include "game/online/OnlineValue.hpp"

namespace game {

std::string TurnStartTimer::tosTST;
float TurnStartTimer::tstTimer = 0.f;

namespace {
const bool kRegistered = engine::ProcessState::Register("game.TurnStartTimer", [] {
  TurnStartTimer::tosTST.clear();
  TurnStartTimer::tstTimer = 0.f;
});
}  // namespace

void TurnStartTimer::GettstData(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  const nlohmann::ordered_json& payload = OnlineValue::Payload(data, "TST");
  // The statics still hold the previous turn's values, so these flags are what shows whether this
  // payload carried each key. One with "tos" alone replaces tosTST and then throws.
  bool hasTos = false;
  bool hasTimer = false;
  for (const auto& [key, value] : payload.items()) {
    if (key == "tos") {
      tosTST = OnlineValue::Text(value, "tos");
      hasTos = true;
    } else if (key == "timer") {
      tstTimer = OnlineValue::Number(value, "timer");
      hasTimer = true;
    }
  }
  if (!hasTos) throw MessageError("tos is missing");
  if (!hasTimer) throw MessageError("timer is missing");
  PlayingController* driver = PlayingController::instance.Get();
  if (!driver) throw MessageError("turn not started: no match driver");
  driver->SwitchOnlinePlayerTurn(tosTST);
}

}  // namespace game
