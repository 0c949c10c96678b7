#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// "OA": the opponent's connection dropped during the match and their seat is kept for "seconds"
// ("away" true), or they are back ("away" false). The online playing screen shows a small
// "reconnecting…" mark on the opponent's side meanwhile; the result takes it away too. The turn
// clock is the server's and runs on: nothing else changes on the device.
//
// A message about anyone but the running match's opponent, or with a value that does not read,
// is dropped (MessageError) and the mark stays as it was.
struct OpponentAway {
  static std::string _id;  // the opponent
  static bool away;
  static int seconds;      // how long the seat is kept (0 when back)

  static void GetOAData(const nlohmann::ordered_json* data);
};

}  // namespace game
