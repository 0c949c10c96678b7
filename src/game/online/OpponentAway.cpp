/*
 * Records whether the opponent of the running match is disconnected and passes that to the playing
 * screen. A message is read and checked in full before the shared fields change, then the mark is
 * updated if the screen is up. It relies on the player records already being filled, because the
 * opponent is recognised by id.
 */
#include "game/online/OpponentAway.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "game/Shell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/net/MessageError.hpp"
#include "game/online/OnlineValue.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/profile/PlayerData.hpp"

namespace game {

std::string OpponentAway::_id;
bool OpponentAway::away = false;
int OpponentAway::seconds = 0;

namespace {

// The callback puts all three fields back to their starting values; a new field belongs here too.
const bool kRegistered = engine::ProcessState::Register("game.OpponentAway", [] {
  OpponentAway::_id.clear();
  OpponentAway::away = false;
  OpponentAway::seconds = 0;
});

const nlohmann::ordered_json& Need(const nlohmann::ordered_json& payload, std::string_view key) {
  const auto it = payload.find(key);
  if (it == payload.end()) throw MessageError("OA has no \"" + std::string(key) + "\"");
  return *it;
}

}  // namespace

void OpponentAway::GetOAData(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  const nlohmann::ordered_json& payload = OnlineValue::Payload(data, "OA");
  const std::string id = OnlineValue::Text(Need(payload, "_id"), "_id");
  const bool isAway = OnlineValue::Bool(Need(payload, "away"), "away");
  const int keptFor = OnlineValue::Int(Need(payload, "seconds"), "seconds");
  if (keptFor < 0) throw MessageError("seconds " + std::to_string(keptFor) + " is below 0");
  const std::string& one = PlayerDetails::userInfo._id;
  const std::string& two = PlayerDetails::compInfo._id;
  // Either record may be the local user, so the id must match one of them and not be the local id.
  // An empty id is refused outright, as it could otherwise match a record with no id yet.
  if (id.empty() || id == PlayerData::_myid || (id != one && id != two))
    throw MessageError("\"" + id + "\" is not the opponent of the running match");
  // Nothing can throw between here and the last assignment below from bad input, so the three
  // fields change together.
  _id = id;
  away = isAway;
  seconds = keptFor;
  PlayingController* driver = PlayingController::instance.Get();
  if (!driver || !Shell::IsShown(driver->MPlayingScreen)) {
    // Early in the lead-in the online screen is not up yet: the lead-in's end shows what is kept.
    engine::Log::Debug("OA kept for the board's opening: no online match on the screen yet");
    return;
  }
  driver->ShowOpponentAway(away);
}

}  // namespace game
