#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/net/PlayerInfo.hpp"

namespace game {

// The match-start record of an online match: both players as the server describes them, who moves
// first and the board size (from "PD"), and the lead-in length (from "GST"). One process-wide set of
// values; each message overwrites what it carries, and the last match's values stay until the next
// "PD". Neither record is tied to the local user: either may be the local user, recognised by
// comparing its `_id` with PlayerData::_myid.
//
// It is not the seat set-up (PlayingController::SetUserNamesImg) nor the match panel
// (GameController::SetMatchPanel); it only reads and keeps the values.
struct PlayerDetails {
  static PlayerInfo userInfo;
  static PlayerInfo compInfo;
  static std::string tos;  // user id of the player who moves first
  static int boardsize;    // rows and columns of the board
  static int gsttimer;     // kept; nothing reads it

  // "PD": the payload's keys in arrival order, then the shell's SetMatchPanel. A bad value
  // (MessageError) stops at its key: earlier keys stay stored and the match panel is not shown.
  static void PlayerDataFromDict(const nlohmann::ordered_json* data);
  // "GST": "timer" into gsttimer, then the shell's WaitForOpponentJoin.
  static void GetGSTData(const nlohmann::ordered_json* data);
};

}  // namespace game
