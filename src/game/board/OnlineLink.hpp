#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/net/PlayerInfo.hpp"

namespace game {

class Cell;

// What the match driver's online half reads of the online match and sends to it: the records of
// "PD", "TST" and "MOUR", and the requests a tap makes. The online folder sits above the board (its
// handlers drive the match driver) and installs the one implementation when it registers; the
// board never includes it. Until one is installed the driver reads an empty match and sends nothing.
class OnlineLink {
 public:
  virtual ~OnlineLink() = default;

  virtual int BoardSize() const = 0;                  // "PD": rows and columns
  virtual const PlayerInfo& UserInfo() const = 0;     // "PD": userInfo
  virtual const PlayerInfo& CompInfo() const = 0;     // "PD": compInfo
  virtual const std::string& FirstMover() const = 0;  // "PD": tos
  virtual float TurnLength() const = 0;               // "TST": the turn's seconds
  virtual int MoverScore() const = 0;                 // "MOUR": the points of its mover
  virtual void SendMove(const Cell& cell) = 0;        // "MOU"
  virtual void AskProfile(std::string_view userId) = 0;  // "DUP"

  static OnlineLink& Current();
  static void Install(std::unique_ptr<OnlineLink> link);
};

}  // namespace game
