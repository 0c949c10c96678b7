/*
 * Stores the server's configuration in process-wide fields, then uses them to choose between the
 * maintenance screen and the client's next step, with a notice possible after either.
 */
#include "game/net/ConfigData.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "game/net/MMNStart.hpp"
#include "game/net/MMOpen.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/NextStep.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

const bool kRegistered = engine::ProcessState::Register("game.ConfigData", [] {
  ConfigData::downloadurl.clear();
  ConfigData::collectCoins = 0;
  ConfigData::MM = false;
  ConfigData::MMN = false;
  ConfigData::ne.clear();
});

}  // namespace

void SetConfigData(const nlohmann::ordered_json* data) {
  ConfigData::downloadurl = ReadTrimmedText(data, "URL");
  ConfigData::collectCoins = ReadTolerantInt(data, "COLLECT_COINS");
  ConfigData::MM = ReadTolerantBool(data, "MM");
  ConfigData::MMN = ReadTolerantBool(data, "MMN");
  ConfigData::ne = ReadText(data, "ne");
  // All five keys are read before this point, so a missing one throws before any screen opens,
  // though fields already assigned keep their new values.
  if (ConfigData::MM) {
    MMScreenOpen(&ReadObject(data, "MMJSON"));
  } else {
    TakeNextStep(ConfigData::ne);
  }
  if (ConfigData::MMN) MMStartafter(&ReadObject(data, "MMJSON"));
}

}  // namespace game
