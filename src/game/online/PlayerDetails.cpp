/*
 * Keeps the players, first mover, board size and lead-in length that start an online match, and
 * tells the shell when each record has been read. Values are stored in static fields before
 * FollowRecord is called, so whatever follows the record finds them in place. A message that
 * throws never reaches that call.
 */
#include "game/online/PlayerDetails.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ObjectExtensions.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/online/OnlineValue.hpp"
#include "rules/Board.hpp"

namespace game {

PlayerInfo PlayerDetails::userInfo;
PlayerInfo PlayerDetails::compInfo;
std::string PlayerDetails::tos;
int PlayerDetails::boardsize = 0;
int PlayerDetails::gsttimer = 0;

namespace {

// Clears the whole match-start set together, so no field of an earlier match is left beside
// emptied ones.
const bool kRegistered = engine::ProcessState::Register("game.PlayerDetails", [] {
  PlayerDetails::userInfo = PlayerInfo{};
  PlayerDetails::compInfo = PlayerInfo{};
  PlayerDetails::tos.clear();
  PlayerDetails::boardsize = 0;
  PlayerDetails::gsttimer = 0;
});

PlayerInfo ReadPlayer(const nlohmann::ordered_json& value, std::string_view key) {
  // The shape is checked before the mapping, so a player sent as text or null fails with its key
  // named.
  return ObjectExtensions::ToObject<PlayerInfo>(OnlineValue::Object(value, key));
}

}  // namespace

void PlayerDetails::PlayerDataFromDict(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  // Keys not listed here are skipped without an error, and a listed key that is absent leaves its
  // field as it was.
  for (const auto& [key, value] : OnlineValue::Payload(data, "PD").items()) {
    if (key == "userInfo") {
      userInfo = ReadPlayer(value, "userInfo");
    } else if (key == "compInfo") {
      compInfo = ReadPlayer(value, "compInfo");
    } else if (key == "tos") {
      tos = OnlineValue::Text(value, "tos");
    } else if (key == "boardsize") {
      // The size is held in a local until it passes the range check, so boardsize never takes a
      // refused value from a message.
      const int size = OnlineValue::Int(value, "boardsize");
      // The board is built from this number; a side the rules cannot play would build nothing
      // or, far too large, stall the device.
      if (size < rules::Board::kMinSide || size > rules::Board::kMaxSide)
        throw MessageError("boardsize " + std::to_string(size) + " is outside " +
                           std::to_string(rules::Board::kMinSide) + ".." + std::to_string(rules::Board::kMaxSide));
      boardsize = size;
    }
  }
  FollowRecord(RecordEvent::MatchPlayers, "the match panel");
}

void PlayerDetails::GetGSTData(const nlohmann::ordered_json* data) {
  const nlohmann::ordered_json& payload = OnlineValue::Payload(data, "GST");
  const auto timer = payload.find("timer");
  // A missing timer throws before gsttimer changes, and the lead-in is not started.
  if (timer == payload.end()) throw MessageError("timer is missing");
  gsttimer = OnlineValue::Int(*timer, "timer");
  FollowRecord(RecordEvent::MatchStart, "the match lead-in");
}

}  // namespace game
