#pragma once

#include <cstddef>
#include <cstdint>

#include "server/match/MatchPlayer.hpp"
#include "server/match/Timers.hpp"

namespace server {

// The waiting room of the lobby when it is kept outside this process (a queue shared by several
// nodes). The lobby validates "WR" and hands the player over; the queue pairs players, fills a
// seat with a robot after the wait, and starts matches through Lobby::StartMatch and
// Lobby::StartRobotMatch. Without one the lobby keeps its own queues in memory.
class MatchQueue {
 public:
  virtual ~MatchQueue() = default;
  // A robot takes the seat once the player waited `robotWait` for a human.
  virtual void Join(const MatchPlayer& player, std::int64_t bet, Timers::Duration robotWait) = 0;
  // True when the user was waiting here (and is not any more).
  virtual bool Leave(const UserId& user) = 0;
  virtual bool Holds(const UserId& user) const = 0;
  // Players of this node waiting in the room of `bet`.
  virtual std::size_t Length(std::int64_t bet) const = 0;
  // Maintenance: everyone of this node stops waiting.
  virtual void Clear() = 0;
};

}  // namespace server
