#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/net/RInfo.hpp"

namespace game {

// The result of an online match as the server decided it ("RST"): winner, loser, the coins won and
// how the match ended ("tie", "disconnect", "time_out", anything else for a match played to a win).
// Process-wide; every field keeps its value until a later "RST" carries it, so a record that lacks
// a key shows the previous match's value.
//
// Reading only: the result panel is the shell's (GameController::OpenMultiplayerWinScreen).
struct ResultTable {
  static RInfo winUser;
  static RInfo loseUser;
  static int wincoins;
  static std::string type;  // empty until the first "RST" that carries it

  // Stores the payload's keys in arrival order; a bad value throws MessageError at its key, and
  // the keys before it stay stored.
  static void Read(const nlohmann::ordered_json* data);
};

}  // namespace game
