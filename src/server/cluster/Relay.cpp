#include "server/cluster/Relay.hpp"

#include "server/cluster/ClusterNode.hpp"
#include "server/cluster/ClusterWallet.hpp"
#include "server/cluster/SharedQueue.hpp"
#include "server/cluster/SharedTables.hpp"
#include "server/core/GameServer.hpp"
#include "server/match/Lobby.hpp"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// Moves a relayed player may send per turn: one that counts, and a few the referee may refuse
// (a filled cell tapped in a hurry) before the right one.
constexpr int kMovesPerTurn = 4;

// Deletes the user's entry only while it still names this node (the user may have moved on).
constexpr const char* kForgetUser = R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
redis.call('SREM', KEYS[2], ARGV[2])
return 1
)lua";

// Sends of a lookup (a read: safe to send again) while unanswered: a lost reply must not lose the
// messages waiting on it, nor the "back" of a player whose seat is kept on another node.
constexpr int kLookups = 3;

// The maintenance window the cluster runs (Maintenance::Record form; {} for none).
std::string MaintenanceKey() { return ClusterNode::Key("maintenance"); }

// The users a map of user to node names `nodeId` for (a copy: the caller changes the map).
std::vector<std::string> UsersOf(const std::map<std::string, std::string>& nodes, const std::string& nodeId) {
  std::vector<std::string> users;
  for (const auto& [user, node] : nodes) {
    if (node == nodeId) users.push_back(user);
  }
  return users;
}

// The pointer reaches into the message itself, so it holds only while that message lives
// unchanged. A missing key, a value of another type and a message that is no object all give null.
const std::string* TextAt(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it != message.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

Relay::Relay(ClusterNode& node, GameServer& game, MatchDesk& lobby, Lobby& matchmaker, SharedQueue& queue,
             ClusterWallet& wallet, std::vector<std::int64_t> bets, const ServerLog& log)
    : node_(node),
      game_(game),
      lobby_(lobby),
      matchmaker_(matchmaker),
      queue_(queue),
      wallet_(wallet),
      bets_(std::move(bets)),
      log_(log),
      tables_(std::make_unique<SharedTables>(node, PrivateTables::kCodeLife)),
      self_(std::make_shared<Relay*>(this)) {
  queue_.OnRemoteSeat([this](const MatchPlayer& player, const std::string& nodeId) { Seat(player.id, nodeId); });
  queue_.OnLateLeave([this](const UserId& user, const std::string& referee) { PostRequest(referee, user, "BL", nullptr); });
  tables_->OnRemoteSeat([this](const MatchPlayer& creator, const std::string& nodeId, const std::string& code) {
    Seat(creator.id, nodeId, Json{{"w", "table"}, {"code", code}});
  });
  matchmaker_.UseTableBook(tables_.get());
  matchmaker_.OnRematchSeats([this](const std::array<MatchPlayer, 2>& players) {
    for (const MatchPlayer& player : players) {
      const auto holder = lastHolder_.find(player.id);
      if (holder == lastHolder_.end()) continue;
      const std::string nodeId = holder->second;
      lastHolder_.erase(holder);
      Seat(player.id, nodeId, Json{{"w", "rematch"}});
    }
  });
  queue_.NodeOf([this](const UserId& user) {
    const auto holder = holderOf_.find(user);
    return holder == holderOf_.end() ? node_.Id() : holder->second;
  });
  wallet_.SetOutbox(&game_);
  wallet_.OnClosed([this](const std::array<std::string, 2>& seats) {
    for (const std::string& user : seats) {
      const auto holder = holderOf_.find(user);
      if (holder == holderOf_.end()) continue;
      node_.Post(holder->second, Json{{"t", "end"}, {"from", node_.Id()}, {"u", user}});
      lastHolder_[user] = holder->second;
      holderOf_.erase(holder);
    }
  });
  node_.SetWatched([this] { return Watched(); });
}

Relay::~Relay() {
  *self_ = nullptr;
  matchmaker_.UseTableBook(nullptr);
  matchmaker_.OnRematchSeats(nullptr);
}

void Relay::Start() {
  JoinMaintenance();
  node_.Start([this](const Json& message) { Message(message); }, [this](const std::string& id) { NodeDied(id); },
              [this](const std::string& id, std::function<void(bool)> done) {
                wallet_.VoidLeftBy(id, [this, id, done = std::move(done)](std::size_t voided, bool complete) {
                  if (voided > 0) {
                    log_.Warning("cluster: voided " + std::to_string(voided) + " match(es) of node " + id +
                                 "; bets refunded");
                  }
                  queue_.Purge(id, bets_);
                  tables_->Purge(id);
                  done(complete);
                });
              });
}

// ---- the desk ----

void Relay::BetAccepted(const std::string& userId, std::int64_t bet) { lobby_.BetAccepted(userId, bet); }

bool Relay::WaitForRoom(const MatchPlayer& player, const Json& data) {
  if (refereeOf_.count(player.id) > 0) return false;  // playing on another node
  LeaveRematch(player.id);
  return lobby_.WaitForRoom(player, data);
}

// A relayed move spends one of the tries granted by the last "TST" that named this player. With
// four granted, the fifth move returns false and is not sent until another such "TST" refills the
// count.
bool Relay::Move(const std::string& userId, const Json& data) {
  if (refereeOf_.count(userId) == 0) return lobby_.Move(userId, data);
  // Not the player's turn (or its tries are used up): ignored here, as the referee would, and
  // counted against the player's request rate like any ignored request.
  const auto left = movesLeft_.find(userId);
  if (left == movesLeft_.end() || left->second <= 0) return false;
  --left->second;
  Forward(userId, "MOU", data);
  return true;
}

bool Relay::Leave(const std::string& userId) {
  if (refereeOf_.count(userId) == 0) return lobby_.Leave(userId);
  // Forward looks up the referee in refereeOf_, so it has to run before the entry is erased.
  Forward(userId, "BL", nullptr);
  refereeOf_.erase(userId);
  movesLeft_.erase(userId);
  return true;
}

void Relay::Disconnected(const std::string& userId) {
  LeaveRematch(userId);
  if (refereeOf_.count(userId) > 0) {
    Forward(userId, "DC", nullptr);
    refereeOf_.erase(userId);
  }
  movesLeft_.erase(userId);
  lobby_.Disconnected(userId);
}

void Relay::Forward(const std::string& userId, const char* kind, const Json& data) {
  PostRequest(refereeOf_.at(userId), userId, kind, data);
}

void Relay::PostRequest(const std::string& referee, const std::string& userId, const char* kind, const Json& data) {
  ++relayed_;
  node_.Post(referee, Json{{"t", "req"}, {"from", node_.Id()}, {"u", userId}, {"k", kind}, {"d", data}});
}

bool Relay::Engaged(const std::string& userId) const { return refereeOf_.count(userId) > 0 || lobby_.Engaged(userId); }

void Relay::SignedIn(const std::string& userId) {
  if (matchmaker_.InMatch(userId)) {
    // Refereed here, and the player is now on this node too.
    holderOf_.erase(userId);
    lobby_.SignedIn(userId);
    return;
  }
  // A seat kept on another node: its referee takes the player back through this node.
  if (matchmaker_.Rules().rejoin > Timers::Duration::zero() && refereeOf_.count(userId) == 0) {
    ToOtherNodes(Json{{"t", "back"}, {"from", node_.Id()}, {"u", userId}});
  }
}

void Relay::Back(const std::string& userId, const std::string& nodeId) {
  if (!matchmaker_.InMatch(userId)) return;
  // The "seat" first: the node must know the referee before the match's state reaches it.
  Seat(userId, nodeId);
  lobby_.SignedIn(userId);
}

void Relay::SetOpen(bool open) { lobby_.SetOpen(open); }
void Relay::VoidAll() { lobby_.VoidAll(); }
std::size_t Relay::QueueLength(std::int64_t bet) const { return lobby_.QueueLength(bet); }
std::size_t Relay::RunningMatches() const { return lobby_.RunningMatches(); }
Json Relay::Matches() const { return lobby_.Matches(); }

std::vector<std::pair<std::string, std::uint64_t>> Relay::Counters() const {
  auto counters = lobby_.Counters();
  counters.emplace_back("cluster_requests_relayed", relayed_);
  counters.emplace_back("cluster_messages_delivered", delivered_);
  return counters;
}

// ---- delivery to other nodes ----

void Relay::SendToUser(const std::string& userId, std::string_view event, const Json& data) {
  ToUser(userId, Json{{"t", "send"}, {"from", node_.Id()}, {"u", userId}, {"en", event}, {"d", data}});
}

void Relay::PushBalance(const std::string& userId, std::int64_t coins) {
  ToUser(userId, Json{{"t", "bal"}, {"from", node_.Id()}, {"u", userId}, {"c", coins}});
}

void Relay::Broadcast(std::string_view event, const Json& data) {
  ToOtherNodes(Json{{"t", "all"}, {"from", node_.Id()}, {"en", event}, {"d", data}});
}

void Relay::MaintenanceChanged(const Json& record) {
  node_.Redis().Command({"SET", MaintenanceKey(), record.dump()}, nullptr);
  ToOtherNodes(Json{{"t", "maint"}, {"from", node_.Id()}, {"w", record}});
}

void Relay::JoinMaintenance() {
  std::weak_ptr<Relay*> weak = self_;
  node_.Redis().Command({"GET", MaintenanceKey()}, [weak](RedisReply reply) {
    const auto self = weak.lock();
    if (!self || !*self || reply.Failed()) return;
    Relay& me = **self;
    if (!reply.IsText()) {
      // A Redis that lost everything: the window this node kept (its policy file) is the cluster's.
      if (me.game_.MaintenanceWindow().Announced() || me.game_.MaintenanceWindow().Running()) {
        me.game_.ShareMaintenance();
      }
      return;
    }
    const Json record = Json::parse(reply.text, nullptr, false);
    if (record.is_object()) me.game_.ApplySharedMaintenance(record);
  }, kLookups);
}

void Relay::ToOtherNodes(Json message) {
  std::weak_ptr<Relay*> weak = self_;
  node_.Redis().Command({"SMEMBERS", ClusterNode::NodesKey()}, [weak, message](RedisReply reply) {
    const auto self = weak.lock();
    if (!self || !*self || reply.Failed() || !reply.IsArray()) return;
    for (const RedisReply& id : reply.items) {
      if (id.IsText() && id.text != (*self)->node_.Id()) (*self)->node_.Post(id.text, message);
    }
  }, kLookups);
}

void Relay::ToUser(const std::string& userId, Json message) {
  const auto holder = holderOf_.find(userId);
  if (holder != holderOf_.end()) {
    node_.Post(holder->second, message);
    return;
  }
  auto [pending, first] = lookingUp_.try_emplace(userId);
  pending->second.push_back(std::move(message));
  if (!first) return;  // behind the lookup already on its way
  std::weak_ptr<Relay*> weak = self_;
  node_.Redis().Command({"GET", ClusterNode::UserKey(userId)}, [weak, userId](RedisReply reply) {
    const auto self = weak.lock();
    if (!self || !*self) return;
    Relay& me = **self;
    const auto found = me.lookingUp_.find(userId);
    if (found == me.lookingUp_.end()) return;
    std::deque<Json> messages = std::move(found->second);
    me.lookingUp_.erase(found);
    if (!reply.IsText()) return;  // not connected anywhere
    for (Json& queued : messages) {
      if (reply.text == me.node_.Id()) {
        me.Message(queued);
      } else {
        me.node_.Post(reply.text, queued);
      }
    }
  }, kLookups);
}

void Relay::Arrived(const std::string& userId) {
  TakeUser(userId, false);
  node_.Redis().Command({"SADD", ClusterNode::UsersKey(node_.Id()), userId}, nullptr);
}

void Relay::TakeUser(const std::string& userId, bool again) {
  std::weak_ptr<Relay*> weak = self_;
  // The node the user was on before, if another: its socket there goes.
  node_.Redis().Command(
      {"GETSET", ClusterNode::UserKey(userId), node_.Id()},
      [weak, userId, again](RedisReply reply) {
        const auto self = weak.lock();
        if (!self || !*self) return;
        Relay& me = **self;
        const Json drop{{"t", "drop"}, {"from", me.node_.Id()}, {"u", userId}};
        // Unanswered, the first may have run: it is sent again.
        if (reply.Failed() && !again) return me.TakeUser(userId, true);
        if (again && (!reply.IsText() || reply.text == me.node_.Id())) {
          // Whether the first ran is unknown, and with it the node it replaced: every other node
          // drops an older socket of the user (each only while the map names another node).
          me.ToOtherNodes(drop);
          return;
        }
        if (reply.IsText() && reply.text != me.node_.Id()) me.node_.Post(reply.text, drop);
      },
      again ? kLookups : 1);
}

void Relay::DropOlderSession(const std::string& userId) {
  std::weak_ptr<Relay*> weak = self_;
  // The user map names the node of the latest sign-in; a drop that crossed a sign-in back here is
  // stale.
  node_.Redis().Command({"GET", ClusterNode::UserKey(userId)}, [weak, userId](RedisReply reply) {
    const auto self = weak.lock();
    if (!self || !*self || reply.Failed() || (reply.IsText() && reply.text == (*self)->node_.Id())) return;
    (*self)->log_.Info("cluster: user " + userId + " signed in on another node; the socket here is dropped");
    (*self)->game_.DropUser(userId);
  }, kLookups);
}

// If the user has already arrived on another node, the entry names that node and survives; only
// the membership in this node's set is removed.
void Relay::Gone(const std::string& userId) {
  node_.Redis().Command({"EVAL", kForgetUser, "2", ClusterNode::UserKey(userId), ClusterNode::UsersKey(node_.Id()),
                         node_.Id(), userId},
                        nullptr);
}

void Relay::Seat(const std::string& userId, const std::string& nodeId, Json extra) {
  holderOf_[userId] = nodeId;
  lastHolder_.erase(userId);
  Json message{{"t", "seat"}, {"from", node_.Id()}, {"u", userId}};
  if (extra.is_object()) message.update(extra);
  node_.Post(nodeId, message);
}

// ---- the inbox ----

void Relay::Message(const Json& message) {
  const std::string* type = TextAt(message, "t");
  const std::string* from = TextAt(message, "from");
  if (!type || !from) {
    log_.Warning("cluster: a message without type or sender; dropped");
    return;
  }
  const std::string* user = TextAt(message, "u");
  if (*type == "all") {
    const std::string* event = TextAt(message, "en");
    const auto data = message.find("d");
    if (event && data != message.end()) game_.BroadcastLocal(*event, *data);
    return;
  }
  if (*type == "maint") {
    const auto window = message.find("w");
    if (window != message.end() && window->is_object()) game_.ApplySharedMaintenance(*window);
    return;
  }
  if (!user) {
    log_.Warning("cluster: a " + *type + " message without a user; dropped");
    return;
  }
  if (*type == "send") {
    const std::string* event = TextAt(message, "en");
    const auto data = message.find("d");
    if (!event || data == message.end()) return;
    ++delivered_;
    if (*event == "TST" && refereeOf_.count(*user) > 0) {
      const std::string* mover = TextAt(*data, "tos");
      if (mover && *mover == *user) {
        movesLeft_[*user] = kMovesPerTurn;
      } else {
        movesLeft_.erase(*user);
      }
    } else if (*event == "MS" && refereeOf_.count(*user) > 0) {
      // Back in a match: the turn running now may be the player's.
      const std::string* mover = TextAt(*data, "tos");
      if (mover && *mover == *user) movesLeft_[*user] = kMovesPerTurn;
    } else if (*event == "RST") {
      movesLeft_.erase(*user);
      // The match is over for the player from its result on: a room or a table asked for at once
      // is this node's to serve, not refused as busy until the referee's "end" arrives. The result
      // may be answered with "RM", which goes to the referee's node.
      const auto referee = refereeOf_.find(*user);
      if (referee != refereeOf_.end()) {
        lastReferee_[*user] = referee->second;
        refereeOf_.erase(referee);
      }
    }
    game_.SendToLocalUser(*user, *event, *data);
  } else if (*type == "back") {
    Back(*user, *from);
  } else if (*type == "drop") {
    DropOlderSession(*user);
  } else if (*type == "bal") {
    const auto coins = message.find("c");
    if (coins != message.end() && coins->is_number_integer()) game_.PushLocalBalance(*user, coins->get<std::int64_t>());
  } else if (*type == "seat") {
    Seated(*user, *from, TextAt(message, "w"), TextAt(message, "code"));
  } else if (*type == "end") {
    const auto referee = refereeOf_.find(*user);
    if (referee != refereeOf_.end() && referee->second == *from) {
      // Its "RST" came first and named the node of the rematch offer (a user who went elsewhere
      // since is not given it back).
      refereeOf_.erase(referee);
      movesLeft_.erase(*user);
    }
  } else if (*type == "req") {
    // Only the node holding the player speaks for it; after a match here, for its rematch offer.
    const auto holder = holderOf_.find(*user);
    const auto last = lastHolder_.find(*user);
    const std::string* kind = TextAt(message, "k");
    const bool holds = holder != holderOf_.end() && holder->second == *from;
    const bool held = last != lastHolder_.end() && last->second == *from;
    if (!kind || !(holds || (held && (*kind == "RM" || *kind == "HOME")))) {
      log_.Debug("cluster: request for " + *user + " from node " + *from + " dropped: not its player here");
      return;
    }
    if (*kind == "RM") {
      lobby_.Rematch(*user);
    } else if (*kind == "HOME") {
      if (held) lastHolder_.erase(last);
      lobby_.Home(*user);
    } else if (*kind == "MOU") {
      const auto data = message.find("d");
      if (data != message.end()) lobby_.Move(*user, *data);
    } else if (*kind == "BL") {
      lobby_.Leave(*user);
    } else if (*kind == "DC") {
      lobby_.Disconnected(*user);
    }
  } else {
    log_.Warning("cluster: unknown message type " + *type + "; dropped");
  }
}

void Relay::NodeDied(const std::string& nodeId) {
  for (const std::string& user : UsersOf(refereeOf_, nodeId)) {
    // The match went with its referee (the survivor that clears up refunds it): the client
    // reconnects and finds its balance.
    refereeOf_.erase(user);
    movesLeft_.erase(user);
    game_.DropUser(user);
  }
  // Players whose socket went with their node lose as on any disconnect.
  for (const std::string& user : UsersOf(holderOf_, nodeId)) lobby_.Disconnected(user);
  std::erase_if(lastReferee_, [&](const auto& entry) { return entry.second == nodeId; });
  // Their rematch offers go as on their leaving.
  for (const std::string& user : UsersOf(lastHolder_, nodeId)) {
    lastHolder_.erase(user);
    lobby_.Home(user);
  }
}

// A node appears once for each player tied to it, so names can repeat.
std::vector<std::string> Relay::Watched() const {
  std::vector<std::string> nodes;
  for (const auto& [user, referee] : refereeOf_) nodes.push_back(referee);
  for (const auto& [user, holder] : holderOf_) nodes.push_back(holder);
  return nodes;
}

}  // namespace server
