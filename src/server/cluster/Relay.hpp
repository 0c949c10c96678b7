#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/core/RemoteUsers.hpp"
#include "server/core/ServerLog.hpp"
#include "server/core/Services.hpp"

namespace server {

class ClusterNode;
class ClusterWallet;
class GameServer;
class Lobby;
class SharedQueue;
class SharedTables;
struct MatchPlayer;

// The match desk and remote delivery of a cluster node. A match is refereed on the node that
// paired it; a player whose socket is on another node plays through that node: it relays the
// player's "MOU", "BL" and disconnect to the referee's inbox, and the referee's messages for the
// player come back through this node's inbox, one list per node, so their order holds. Pushes
// for a user not connected here ("UC", "SVDR", ...) go to the node the user map names. A user
// lives on one node at a time: a later sign-in elsewhere drops the older socket here. The
// maintenance window an operator sets on any node is kept in Redis and run by every node. A player
// whose seat is kept after a drop may come back through any node: that node asks the others, and
// the referee's node takes the player on through it.
//
// Private tables' codes are the cluster's (SharedTables): the joiner's node pairs and referees,
// as in the rooms. A rematch of a match refereed here is offered here: a player relayed through
// another node asks ("RM") and goes home through it, and the rematch is refereed here again.
//
// Everything else is the local lobby's, as on a single server.
class Relay final : public MatchDesk, public RemoteUsers {
 public:
  Relay(ClusterNode& node, GameServer& game, MatchDesk& lobby, Lobby& matchmaker, SharedQueue& queue,
        ClusterWallet& wallet, std::vector<std::int64_t> bets, const ServerLog& log);
  ~Relay() override;

  // Starts the node's lease, watch and inbox with this relay as their listener.
  void Start();

  // MatchDesk.
  void BetAccepted(const std::string& userId, std::int64_t bet) override;
  bool WaitForRoom(const MatchPlayer& player, const nlohmann::ordered_json& data) override;
  bool Move(const std::string& userId, const nlohmann::ordered_json& data) override;
  bool Leave(const std::string& userId) override;
  void Disconnected(const std::string& userId) override;
  bool Engaged(const std::string& userId) const override;
  bool OpenTable(const MatchPlayer& player, const nlohmann::ordered_json& data) override;
  bool JoinTable(const MatchPlayer& player, const nlohmann::ordered_json& data) override;
  bool CancelTable(const std::string& userId) override;
  // Asked of the node that refereed the match just ended.
  bool Rematch(const std::string& userId) override;
  void Home(const std::string& userId) override;
  // Back into a match whose seat was kept: refereed here, or on the node that answers the "back"
  // this node sends to the others.
  void SignedIn(const std::string& userId) override;
  void SetOpen(bool open) override;
  void VoidAll() override;
  std::size_t QueueLength(std::int64_t bet) const override;
  std::size_t RunningMatches() const override;
  nlohmann::ordered_json Matches() const override;
  std::vector<std::pair<std::string, std::uint64_t>> Counters() const override;

  // RemoteUsers.
  void SendToUser(const std::string& userId, std::string_view event, const nlohmann::ordered_json& data) override;
  void PushBalance(const std::string& userId, std::int64_t coins) override;
  void Broadcast(std::string_view event, const nlohmann::ordered_json& data) override;
  void Arrived(const std::string& userId) override;
  void Gone(const std::string& userId) override;
  void MaintenanceChanged(const nlohmann::ordered_json& record) override;

 private:
  void Message(const nlohmann::ordered_json& message);
  void NodeDied(const std::string& nodeId);
  void ToUser(const std::string& userId, nlohmann::ordered_json message);
  // Tells `nodeId` that its player's match is refereed here; `extra` says what seated them
  // ("w": "table" with its "code", or "rematch"; none for a room).
  void Seat(const std::string& userId, const std::string& nodeId, nlohmann::ordered_json extra = {});
  // The "seat" message: `why` and `code` as it carries them (null when it does not).
  void Seated(const std::string& userId, const std::string& referee, const std::string* why, const std::string* code);
  // A request of this node's player for the match (or rematch offer) on `referee`.
  void PostRequest(const std::string& referee, const std::string& userId, const char* kind,
                   const nlohmann::ordered_json& data);
  // Before a private table: refused ("busy") while playing on another node.
  bool ToTables(const std::string& userId);
  // The user went elsewhere: the rematch offered on another node ends.
  void LeaveRematch(const std::string& userId);
  // The user signed in again on `nodeId`: when their seat is kept here, they play on through it.
  void Back(const std::string& userId, const std::string& nodeId);
  void Forward(const std::string& userId, const char* kind, const nlohmann::ordered_json& data);
  // Posts the message to every node but this one.
  void ToOtherNodes(nlohmann::ordered_json message);
  // Takes the window the cluster runs, or hands it this node's when the cluster has none.
  void JoinMaintenance();
  // Another node signed the user in later: the socket here goes, unless the user came back here since.
  void DropOlderSession(const std::string& userId);
  // Names this node in the user map; `again` after an unanswered try, which may have run.
  void TakeUser(const std::string& userId, bool again);
  std::vector<std::string> Watched() const;

  ClusterNode& node_;
  GameServer& game_;
  MatchDesk& lobby_;   // this node's own desk
  Lobby& matchmaker_;  // and the lobby behind it
  SharedQueue& queue_;
  ClusterWallet& wallet_;
  std::vector<std::int64_t> bets_;
  const ServerLog& log_;
  // Users of this node playing a match refereed elsewhere: the referee's node.
  std::map<std::string, std::string> refereeOf_;
  // Moves each relayed player may still send in the turn the referee gave them (its "TST"): the
  // relay cannot judge a move, but it keeps moves out of turn from costing the referee's node.
  std::map<std::string, int> movesLeft_;
  // Players of other nodes in matches refereed here: their node.
  std::map<std::string, std::string> holderOf_;
  // Users of this node whose last match was refereed elsewhere, until they go elsewhere: that
  // node, which holds the rematch offer.
  std::map<std::string, std::string> lastReferee_;
  // Players of other nodes whose match here just ended, until their node says they went
  // elsewhere: their node, which may still ask for the rematch.
  std::map<std::string, std::string> lastHolder_;
  // Messages for users whose node is being looked up, in order.
  std::map<std::string, std::deque<nlohmann::ordered_json>> lookingUp_;
  std::unique_ptr<SharedTables> tables_;
  std::uint64_t relayed_ = 0;
  std::uint64_t delivered_ = 0;
  std::shared_ptr<Relay*> self_;
};

}  // namespace server
