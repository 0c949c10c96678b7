#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "server/match/LobbyStats.hpp"
#include "server/match/MatchEnd.hpp"
#include "server/match/MatchPorts.hpp"
#include "server/match/Timers.hpp"

namespace server {

// Takes ended matches to the store and announces each ("RST") only once it is safe: committed by
// the store, or, while the store is out or has not answered within kAnnounceWithin, held on disk
// through MatchPorts::Hold. A settlement the store could not take is tried again with a growing
// pause until it goes through; the store applies it once per match id, so a retry never pays
// twice. Not the referee's business (what the result is) nor the lobby's (who plays whom).
//
// Everything runs on the game thread; store answers that arrive after it is gone are dropped.
class MatchCloser {
 public:
  MatchCloser(MatchPorts& ports, Timers& timers, LobbyStats& stats);
  ~MatchCloser();
  MatchCloser(const MatchCloser&) = delete;
  MatchCloser& operator=(const MatchCloser&) = delete;

  void Close(MatchEnd end);
  // Ended matches whose settlement the store has not taken yet.
  std::size_t Pending() const { return closings_.size(); }

 private:
  struct Closing;

  void TrySettle(const std::string& matchId);
  void Settled(const std::string& matchId, const SettlementResult& settled);
  // The store has not answered in time, or failed: hold the result on disk and announce it.
  void HoldAndAnnounce(Closing& closing);
  void Announce(Closing& closing);
  void Log(MatchPorts::LogLevel level, const std::string& line) { ports_.Log(level, line); }

  MatchPorts& ports_;
  Timers& timers_;
  LobbyStats& stats_;
  std::map<std::string, std::unique_ptr<Closing>> closings_;
  // Shared with store answers that may outlive this object.
  std::shared_ptr<MatchCloser*> self_;
};

}  // namespace server
