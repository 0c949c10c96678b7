/*
 * Keeps the outcome of the last online match in static fields that outlive a single message. Read
 * copies in whichever known keys the payload carries, and the callback registered with
 * ProcessState empties all four fields.
 */
#include "game/online/ResultTable.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/ObjectExtensions.hpp"
#include "game/online/OnlineValue.hpp"

namespace game {

RInfo ResultTable::winUser;
RInfo ResultTable::loseUser;
int ResultTable::wincoins = 0;
std::string ResultTable::type;

namespace {
const bool kRegistered = engine::ProcessState::Register("game.ResultTable", [] {
  ResultTable::winUser = RInfo{};
  ResultTable::loseUser = RInfo{};
  ResultTable::wincoins = 0;
  ResultTable::type.clear();
});
}  // namespace

void ResultTable::Read(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  // No key is required and unknown ones are skipped, so a payload holding just "wincoins" updates
  // the coins and leaves both users and the type alone.
  for (const auto& [key, value] : OnlineValue::Payload(data, "RST").items()) {
    if (key == "win")
      winUser = ObjectExtensions::ToObject<RInfo>(OnlineValue::Object(value, "win"));
    else if (key == "lose")
      loseUser = ObjectExtensions::ToObject<RInfo>(OnlineValue::Object(value, "lose"));
    else if (key == "wincoins")
      wincoins = OnlineValue::Int(value, "wincoins");
    else if (key == "type")
      type = OnlineValue::Text(value, "type");
  }
}

}  // namespace game
