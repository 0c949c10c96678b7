/*
 * Wraps the store's wallet so that the matches with open bets are also listed in Redis under this
 * node's id. Escrow lists the match first and calls the store only once that has worked; Settle
 * and Void call the store first and take the match off afterwards through Closed. VoidLeftBy goes
 * through another node's list, voids each match in the same store and reports the total once.
 */
#include "server/cluster/ClusterWallet.hpp"

#include <memory>

#include "server/cluster/ClusterNode.hpp"

namespace server {

ClusterWallet::ClusterWallet(WalletService& store, ClusterNode& node) : store_(store), node_(node) {}

void ClusterWallet::Escrow(const std::string& matchId, std::int64_t bet, const std::array<std::string, 2>& seats,
                           int rakePercent, std::function<void(EscrowOutcome)> done) {
  // Listed first: a node that dies right after the escrow still has its match refunded.
  node_.Redis().Command(
      {"SADD", ClusterNode::MatchesKey(node_.Id()), matchId},
      [this, matchId, bet, seats, rakePercent, done = std::move(done)](RedisReply reply) mutable {
        if (reply.Failed()) {
          EscrowOutcome outcome;
          outcome.reason = "the cluster's match list is unavailable: " + reply.text;
          done(std::move(outcome));
          return;
        }
        // Remembered before the store is asked, because Closed needs the seats whichever way the
        // match ends.
        seats_[matchId] = seats;
        store_.Escrow(matchId, bet, seats, rakePercent,
                      [this, matchId, done = std::move(done)](EscrowOutcome outcome) {
                        if (!outcome.ok) Closed(matchId);
                        done(std::move(outcome));
                      });
      });
}

void ClusterWallet::Settle(const std::string& matchId, const std::string& winner,
                           std::function<void(CloseOutcome)> done) {
  store_.Settle(matchId, winner, [this, matchId, done = std::move(done)](CloseOutcome outcome) {
    // Read before outcome is moved into done. When the store itself failed, the match stays listed
    // and its seats stay known, so the close can be tried again here or by a survivor.
    const bool retry = !outcome.ok && outcome.storeFailed;
    done(std::move(outcome));
    if (!retry) Closed(matchId);
  });
}

void ClusterWallet::Void(const std::string& matchId, std::function<void(CloseOutcome)> done) {
  store_.Void(matchId, [this, matchId, done = std::move(done)](CloseOutcome outcome) {
    const bool retry = !outcome.ok && outcome.storeFailed;
    done(std::move(outcome));
    if (!retry) Closed(matchId);
  });
}

// Safe to call twice: the second call finds no seats and does not notify again. The entry is
// erased before closed_ runs, so the callback meets a map that no longer holds the match.
void ClusterWallet::Closed(const std::string& matchId) {
  node_.Redis().Command({"SREM", ClusterNode::MatchesKey(node_.Id()), matchId}, nullptr);
  const auto found = seats_.find(matchId);
  if (found == seats_.end()) return;
  const std::array<std::string, 2> seats = found->second;
  seats_.erase(found);
  if (closed_) closed_(seats);
}

void ClusterWallet::VoidLeftBy(const std::string& nodeId, std::function<void(std::size_t, bool)> done) {
  node_.Redis().Command({"SMEMBERS", ClusterNode::MatchesKey(nodeId)}, [this, nodeId, done = std::move(done)](
                                                                         RedisReply reply) mutable {
    if (reply.Failed() || !reply.IsArray()) {
      done(0, false);
      return;
    }
    if (reply.items.empty()) {
      done(0, true);
      return;
    }
    struct Count {
      std::size_t left = 0;
      std::size_t voided = 0;
      bool complete = true;
      std::function<void(std::size_t, bool)> done;
    };
    auto count = std::make_shared<Count>();
    // Set to the full number before the first Void, so an answer that comes at once cannot bring
    // it to zero early. With three matches, one voided, one refused as closed and one failed by
    // the store, done gets (1, false).
    count->left = reply.items.size();
    count->done = std::move(done);
    for (const RedisReply& item : reply.items) {
      store_.Void(item.text, [this, count, nodeId, matchId = item.text](CloseOutcome outcome) {
        if (outcome.ok) {
          ++count->voided;
          if (outbox_) {
            for (const auto& [user, coins] : outcome.balances) outbox_->PushBalance(user, coins);
          }
        }
        // Refused (already closed) or voided now: either way no longer the dead node's.
        if (outcome.ok || !outcome.storeFailed) {
          node_.Redis().Command({"SREM", ClusterNode::MatchesKey(nodeId), matchId}, nullptr);
        } else {
          count->complete = false;
        }
        if (--count->left == 0) count->done(count->voided, count->complete);
      });
    }
  });
}

}  // namespace server
