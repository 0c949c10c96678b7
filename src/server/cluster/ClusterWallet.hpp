#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/core/Services.hpp"

namespace server {

class ClusterNode;

// The match wallet of a cluster node: the store's wallet, with each match this node referees
// listed in Redis under the node before its bets go into escrow, and taken off once it is closed.
// When a node dies, the survivor that clears up after it voids what its list still holds; the
// store applies a close once per match id, so a match the dead node did close is not refunded
// again.
class ClusterWallet final : public WalletService {
 public:
  ClusterWallet(WalletService& store, ClusterNode& node);

  // Where the balances after a dead node's voids are pushed.
  void SetOutbox(Outbox* outbox) { outbox_ = outbox; }
  // Called with the match's seats once it is closed (settled or voided) here.
  void OnClosed(std::function<void(const std::array<std::string, 2>& seats)> closed) { closed_ = std::move(closed); }

  void Escrow(const std::string& matchId, std::int64_t bet, const std::array<std::string, 2>& seats, int rakePercent,
              std::function<void(EscrowOutcome)> done) override;
  void Settle(const std::string& matchId, const std::string& winner, std::function<void(CloseOutcome)> done) override;
  void Void(const std::string& matchId, std::function<void(CloseOutcome)> done) override;
  const std::vector<RobotIdentity>& Robots() const override { return store_.Robots(); }

  // Voids every match a dead node had listed; `done` once all are through, with whether each
  // one is closed now (false: the store failed on some, to be tried again).
  void VoidLeftBy(const std::string& nodeId, std::function<void(std::size_t voided, bool complete)> done);

 private:
  void Closed(const std::string& matchId);

  WalletService& store_;
  ClusterNode& node_;
  Outbox* outbox_ = nullptr;
  std::function<void(const std::array<std::string, 2>&)> closed_;
  std::map<std::string, std::array<std::string, 2>> seats_;  // running matches of this node
};

}  // namespace server
