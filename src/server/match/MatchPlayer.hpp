#pragma once

#include <cstdint>
#include <string>

namespace server {

using UserId = std::string;

// A player as the lobby and the referee know them: who they are, how they appear in "PD" and
// "RST", and which socket the human plays from. A robot has an account of its own (its profile
// and record are real), but no socket.
struct MatchPlayer {
  UserId id;
  std::string name;      // "un"
  std::string picture;   // "pp": an avatar number or a picture URL
  std::string socketId;  // "socketid"; for a robot a made-up id
  bool isRobot = false;
  std::int64_t coins = 0;  // the balance, as last known (after escrow once paired)
};

}  // namespace server
