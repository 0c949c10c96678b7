#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "server/match/MatchPlayer.hpp"
#include "server/match/Settlement.hpp"

namespace server {

// How a referee hands the end of its match to the lobby: the settlement for the store and the
// "RST" that announces it. The lobby sends the "RST" only once the settlement is safe (committed
// by the store, or held on disk while the store is out), so a result a player was told is never
// lost to a crash. A void at a stop, or of a pairing undone, announces nothing.
struct MatchEnd {
  Settlement settlement;
  // The humans who get the "RST" (connected and not left); empty: nobody is told.
  std::vector<UserId> announceTo;
  nlohmann::ordered_json result;  // the "RST"'s data
};

}  // namespace server
