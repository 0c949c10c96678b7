#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "server/match/MatchPlayer.hpp"
#include "server/match/MatchQueue.hpp"
#include "server/match/Timers.hpp"

namespace server {

class ClusterNode;
class Lobby;

// The waiting rooms shared by every node: one Redis queue per bet, first come first served.
// Joining and pairing are one Lua script, so two nodes never take the same player and a player
// waits at most once per room. The node whose player arrives second pairs the two and referees
// their match; the node holding a player who waited `robotWait` takes the player back out of the
// queue (again atomically) and seats a robot.
//
// A join or take-back whose reply does not come may still have run: it is sent again and finds
// its own earlier answer (kept in Redis under the join's id), so a player is neither paired twice
// nor left waiting for a pairing whose news was lost. A join unanswered however often asked is
// settled by the take-back at the robot wait, which learns what the join did.
//
// A waiting player of this node that another node paired is reported by that node's "seat"
// message (Seated); until then the player counts as waiting here.
class SharedQueue final : public MatchQueue {
 public:
  // Called before a match with a player of another node starts here: that node must learn
  // where its player's match is refereed before the first message of it arrives.
  using RemoteSeat = std::function<void(const MatchPlayer& player, const std::string& nodeId)>;
  // A user who stopped waiting here while another node was pairing them: forward the leave.
  using LateLeave = std::function<void(const UserId& user, const std::string& refereeNode)>;

  SharedQueue(ClusterNode& node, Lobby& lobby, Timers& timers, Timers::Duration robotWait);
  ~SharedQueue() override;

  void OnRemoteSeat(RemoteSeat seat) { remoteSeat_ = std::move(seat); }
  void OnLateLeave(LateLeave leave) { lateLeave_ = std::move(leave); }
  // The node holding a user's socket (a player put back in the queue may be another node's).
  void NodeOf(std::function<std::string(const UserId&)> nodeOf) { nodeOf_ = std::move(nodeOf); }

  void Join(const MatchPlayer& player, std::int64_t bet, Timers::Duration robotWait) override;
  void Join(const MatchPlayer& player, std::int64_t bet) { Join(player, bet, robotWait_); }
  bool Leave(const UserId& user) override;
  bool Holds(const UserId& user) const override;
  std::size_t Length(std::int64_t bet) const override;
  void Clear() override;

  // Another node paired this node's player and referees the match.
  void Seated(const UserId& user, const std::string& refereeNode);
  // Takes a dead node's waiting players out of the rooms.
  void Purge(const std::string& nodeId, const std::vector<std::int64_t>& bets);

  // Sends of a join or take-back while unanswered.
  static constexpr int kAttempts = 3;

  // The ticket a waiting player leaves in the queue, and back.
  static std::string Ticket(const MatchPlayer& player, const std::string& nodeId);
  static bool ReadTicket(const std::string& text, MatchPlayer& player, std::string& nodeId);

 private:
  struct Entry;
  void Paired(const UserId& user, std::int64_t bet, const std::string& otherId, const std::string& ticket);
  void WaitOver(const UserId& user);
  void Remove(const UserId& user, std::int64_t bet, const std::string& op, std::function<void(bool removed)> done);

  ClusterNode& node_;
  Lobby& lobby_;
  Timers& timers_;
  Timers::Duration robotWait_;
  RemoteSeat remoteSeat_;
  LateLeave lateLeave_;
  std::function<std::string(const UserId&)> nodeOf_;
  std::map<UserId, std::unique_ptr<Entry>> waiting_;
  // Left while possibly taken by another node: the user's bet.
  std::map<UserId, std::int64_t> leftEarly_;
  // Join ids: this life's prefix and a count.
  std::string opPrefix_;
  std::uint64_t ops_ = 0;
  std::shared_ptr<SharedQueue*> self_;
};

}  // namespace server
