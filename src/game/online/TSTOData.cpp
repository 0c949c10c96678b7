/*
 * Takes in the turn time-out message: GettstoData extracts the user id, keeps it in a static and
 * hands it to the match driver. The callback registered with ProcessState clears that static.
 */
#include "game/online/TSTOData.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/board/PlayingController.hpp"
#include "game/net/MessageError.hpp"
#include "game/online/OnlineValue.hpp"

namespace game {

std::string TSTOData::tosTSTO;

namespace {
const bool kRegistered = engine::ProcessState::Register("game.TSTOData", [] { TSTOData::tosTSTO.clear(); });
}  // namespace

void TSTOData::GettstoData(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  const nlohmann::ordered_json& payload = OnlineValue::Payload(data, "TSTO");
  const auto tos = payload.find("tos");
  if (tos == payload.end()) throw MessageError("tos is missing");
  // Stored before the driver is looked up, so a call that throws for want of a driver has already
  // replaced the id.
  tosTSTO = OnlineValue::Text(*tos, "tos");
  PlayingController* driver = PlayingController::instance.Get();
  if (!driver) throw MessageError("ring not stopped: no match driver");
  driver->TurnStopTimerAnim(tosTSTO);
}

}  // namespace game
