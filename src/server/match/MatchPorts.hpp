#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "server/match/MatchPlayer.hpp"
#include "server/match/Outbox.hpp"
#include "server/match/Settlement.hpp"

namespace server {

// Everything the match logic asks of the rest of the server: delivery to its players (the Outbox;
// never to a robot), money, match ids and the log. The program implements it over its sessions
// and the store worker; tests implement it with recorders. Every call is made on the game thread,
// and every `done` must be called back on it (never from inside the call itself), at most once. A
// `done` may arrive after the lobby is gone: the lobby guards its own callbacks.
class MatchPorts : public Outbox {
 public:
  // A match id unique for ever (it is the ledger reference of escrow and settlement).
  virtual std::string NewMatchId() = 0;
  // Moves both bets into escrow, or nothing at all.
  virtual void Escrow(const EscrowRequest& request, std::function<void(const EscrowResult&)> done) = 0;
  // Pays out, refunds and records the match's end.
  virtual void Settle(const Settlement& settlement,
                      std::function<void(const SettlementResult&)> done) = 0;
  // Keeps a settlement the store has not taken yet on disk beside the store (written and
  // flushed), so that the next start applies it should this run end first; false when it could
  // not be written. Release drops it once the store took it.
  virtual bool Hold(const Settlement& settlement) = 0;
  virtual void Release(const std::string& matchId) = 0;

  // A robot to take a seat in the room of `bet`: a plausible name and avatar, an account of its
  // own (is_robot true). The same robot may sit in several matches at once.
  virtual MatchPlayer PickRobot(std::int64_t bet) = 0;

  // One log line: match start and end, refusals, failures. Debug lines name what was dropped.
  enum class LogLevel { Debug, Info, Warning, Error };
  virtual void Log(LogLevel level, std::string_view line) = 0;
};

}  // namespace server
