#include "server/cluster/SharedQueue.hpp"

#include <random>

#include <nlohmann/json.hpp>

#include "server/cluster/ClusterNode.hpp"
#include "server/match/Lobby.hpp"

namespace server {
namespace {

// Each join leaves its answer under a key of its own (`op`), kept `life` ms: a join or take-back
// whose reply was lost (a slow Redis past the deadline: it may have run) is sent again and finds
// what the first did, instead of pairing the player twice or losing the one it took.
// "[3]" there: the player was taken back out (or the join never ran before the take-back).

// KEYS: the room's order (sorted set) and tickets (hash), the join's op. ARGV: user, ticket, life.
// {0}: already waiting; {1, other, ticket}: paired with the longest waiting; {2}: now waiting;
// {3}: taken back out before this join ran.
constexpr const char* kJoin = R"lua(
local order, tickets, user = KEYS[1], KEYS[2], ARGV[1]
local done = redis.call('GET', KEYS[3])
if done then return cjson.decode(done) end
local function answer(result)
  redis.call('SET', KEYS[3], cjson.encode(result), 'PX', ARGV[3])
  return result
end
if redis.call('HEXISTS', tickets, user) == 1 then return answer({0}) end
while true do
  local head = redis.call('ZRANGE', order, 0, 0)
  if #head == 0 then break end
  local other = head[1]
  redis.call('ZREM', order, other)
  local ticket = redis.call('HGET', tickets, other)
  redis.call('HDEL', tickets, other)
  if ticket then return answer({1, other, ticket}) end
end
redis.call('ZADD', order, redis.call('INCR', order .. ':seq'), user)
redis.call('HSET', tickets, user, ARGV[2])
return answer({2})
)lua";

// KEYS: as the join's. ARGV: user, life. 1 when the user was still waiting and is out now (or
// the join never ran: nobody can have the user); 0 when someone took the user first; the join's
// {1, other, ticket} when the join itself paired the user.
constexpr const char* kLeave = R"lua(
if redis.call('HDEL', KEYS[2], ARGV[1]) == 1 then
  redis.call('ZREM', KEYS[1], ARGV[1])
else
  local done = redis.call('GET', KEYS[3])
  if done and done ~= '[3]' then
    local join = cjson.decode(done)
    if join[1] == 1 then return join end
    return 0
  end
end
redis.call('SET', KEYS[3], '[3]', 'PX', ARGV[2])
return 1
)lua";

// Drops the tickets of one node.
constexpr const char* kPurge = R"lua(
local dropped = 0
local all = redis.call('HGETALL', KEYS[2])
for i = 1, #all, 2 do
  local ok, ticket = pcall(cjson.decode, all[i + 1])
  if ok and type(ticket) == 'table' and ticket['node'] == ARGV[1] then
    redis.call('HDEL', KEYS[2], all[i])
    redis.call('ZREM', KEYS[1], all[i])
    dropped = dropped + 1
  end
end
return dropped
)lua";

std::string OrderKey(std::int64_t bet) { return ClusterNode::Key("queue:" + std::to_string(bet)); }
std::string TicketsKey(std::int64_t bet) { return ClusterNode::Key("tickets:" + std::to_string(bet)); }
std::string JoinKey(const std::string& op) { return ClusterNode::Key("queuejoin:" + op); }

// How long a join's answer is kept: past its robot wait, when the take-back asks for it.
constexpr Timers::Duration kJoinKept{60'000};

}  // namespace

struct SharedQueue::Entry {
  Entry(MatchPlayer p, std::int64_t b, std::string o, Timers& timers)
      : player(std::move(p)), bet(b), op(std::move(o)), robot(timers) {}
  MatchPlayer player;
  std::int64_t bet;
  std::string op;  // the join's
  TimerSlot robot;
  // The robot wait is over and the take-back is on its way.
  bool takingBack = false;
};

SharedQueue::SharedQueue(ClusterNode& node, Lobby& lobby, Timers& timers, Timers::Duration robotWait)
    : node_(node), lobby_(lobby), timers_(timers), robotWait_(robotWait), self_(std::make_shared<SharedQueue*>(this)) {
  // Unique across the node's restarts under the same id: an old answer is never taken for a new join.
  std::random_device random;
  opPrefix_ = node_.Id() + ":" + std::to_string((std::uint64_t{random()} << 32) | random()) + ":";
}

// Clears the cell that pending Redis callbacks check, so their replies are ignored once the queue
// is gone.
SharedQueue::~SharedQueue() { *self_ = nullptr; }

// Holds what another node needs to seat the player without asking this one. The purge script reads
// "node", so that key must keep its name in both places.
std::string SharedQueue::Ticket(const MatchPlayer& player, const std::string& nodeId) {
  return nlohmann::json{{"u", player.id},   {"n", player.name},  {"p", player.picture},
                        {"s", player.socketId}, {"c", player.coins}, {"node", nodeId}}
      .dump();
}

// Parsing runs without exceptions: broken text gives a discarded value, which is no object and so
// returns false. On false, player and nodeId may already be partly filled and must not be used.
bool SharedQueue::ReadTicket(const std::string& text, MatchPlayer& player, std::string& nodeId) {
  const nlohmann::json ticket = nlohmann::json::parse(text, nullptr, false);
  if (!ticket.is_object()) return false;
  auto text_of = [&](const char* key, std::string& out) {
    const auto it = ticket.find(key);
    if (it == ticket.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  const auto coins = ticket.find("c");
  if (!text_of("u", player.id) || !text_of("n", player.name) || !text_of("p", player.picture) ||
      !text_of("s", player.socketId) || !text_of("node", nodeId) || coins == ticket.end() ||
      !coins->is_number_integer() || player.id.empty()) {
    return false;
  }
  player.coins = coins->get<std::int64_t>();
  player.isRobot = false;
  return true;
}

void SharedQueue::Join(const MatchPlayer& player, std::int64_t bet, Timers::Duration robotWait) {
  const UserId user = player.id;
  leftEarly_.erase(user);
  const std::string op = opPrefix_ + std::to_string(++ops_);
  auto entry = std::make_unique<Entry>(player, bet, op, timers_);
  entry->robot.Arm(robotWait, [this, user] { WaitOver(user); });
  waiting_[user] = std::move(entry);
  const auto kept = std::chrono::duration_cast<std::chrono::milliseconds>(robotWait + kJoinKept);
  std::weak_ptr<SharedQueue*> weak = self_;
  node_.Redis().Command({"EVAL", kJoin, "3", OrderKey(bet), TicketsKey(bet), JoinKey(op), user,
                         Ticket(player, nodeOf_ ? nodeOf_(user) : node_.Id()), std::to_string(kept.count())},
                        [weak, user, bet](RedisReply reply) {
                          const auto self = weak.lock();
                          if (!self || !*self) return;
                          SharedQueue& me = **self;
                          if (reply.Failed() || !reply.IsArray() || reply.items.empty()) {
                            // Maybe in the shared room, maybe paired: the take-back at the robot wait
                            // finds out which.
                            return;
                          }
                          if (reply.items[0].integer == 1 && reply.items.size() == 3) {
                            me.Paired(user, bet, reply.items[1].text, reply.items[2].text);
                          }
                        },
                        kAttempts);
}

// Turns the script's pairing into a match on this node. The user is the one who arrived second;
// the other comes entirely from the ticket.
void SharedQueue::Paired(const UserId& user, std::int64_t bet, const std::string& otherId, const std::string& ticket) {
  MatchPlayer other;
  std::string otherNode;
  if (!ReadTicket(ticket, other, otherNode) || other.id != otherId) return;
  const auto found = waiting_.find(user);
  MatchPlayer mine;
  bool left = false;
  if (found != waiting_.end()) {
    mine = std::move(found->second->player);
    waiting_.erase(found);
  } else {
    // Left while the pairing ran: the match is started and undone at once, and the other
    // player waits again.
    const auto early = leftEarly_.find(user);
    if (early == leftEarly_.end()) return;
    leftEarly_.erase(early);
    left = true;
    mine.id = user;
  }
  // The other node must hear of the seat before StartMatch, which may send the match's first
  // messages. This also has to come before other is moved away below.
  if (otherNode != node_.Id() && remoteSeat_) remoteSeat_(other, otherNode);
  if (otherNode == node_.Id()) {
    // The other player waited here: no longer waiting.
    waiting_.erase(other.id);
  }
  lobby_.StartMatch({std::move(other), std::move(mine)}, bet);
  if (left) lobby_.Leave(user);
}

void SharedQueue::WaitOver(const UserId& user) {
  const auto found = waiting_.find(user);
  if (found == waiting_.end()) return;
  found->second->takingBack = true;
  const std::int64_t bet = found->second->bet;
  Remove(user, bet, found->second->op, [this, user, bet](bool removed) {
    const auto entry = waiting_.find(user);
    if (!removed || entry == waiting_.end() || !entry->second->takingBack) return;
    MatchPlayer human = std::move(entry->second->player);
    waiting_.erase(entry);
    lobby_.StartRobotMatch(std::move(human), bet);
  });
}

void SharedQueue::Remove(const UserId& user, std::int64_t bet, const std::string& op, std::function<void(bool)> done) {
  std::weak_ptr<SharedQueue*> weak = self_;
  node_.Redis().Command({"EVAL", kLeave, "3", OrderKey(bet), TicketsKey(bet), JoinKey(op), user,
                         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(kJoinKept).count())},
                        [weak, user, bet, done = std::move(done)](RedisReply reply) {
                          const auto self = weak.lock();
                          if (!self || !*self) return;
                          // The join paired the user, its own reply lost: the pairing goes on here.
                          if (reply.IsArray() && reply.items.size() == 3) {
                            (*self)->Paired(user, bet, reply.items[1].text, reply.items[2].text);
                          }
                          // A failed take-back: unknown, so nobody is seated twice.
                          if (done) done(!reply.Failed() && reply.IsInteger() && reply.integer == 1);
                        },
                        kAttempts);
}

bool SharedQueue::Leave(const UserId& user) {
  const auto found = waiting_.find(user);
  if (found == waiting_.end()) return false;
  const std::int64_t bet = found->second->bet;
  const std::string op = found->second->op;
  waiting_.erase(found);
  leftEarly_[user] = bet;
  Remove(user, bet, op, [this, user](bool removed) {
    if (removed) leftEarly_.erase(user);
  });
  return true;
}

// Stays true while a take-back is under way, because the entry is erased only once the outcome is
// known.
bool SharedQueue::Holds(const UserId& user) const { return waiting_.count(user) > 0; }

// Counts the entries kept by this node, not the whole shared room. With local players waiting at
// 50, 50 and 100, the length for 50 is 2.
std::size_t SharedQueue::Length(std::int64_t bet) const {
  std::size_t count = 0;
  for (const auto& [user, entry] : waiting_) count += entry->bet == bet ? 1 : 0;
  return count;
}

// Goes through Leave so that the tickets leave Redis too. The ids are copied first because Leave
// erases from the map.
void SharedQueue::Clear() {
  std::vector<UserId> users;
  for (const auto& [user, entry] : waiting_) users.push_back(user);
  for (const UserId& user : users) Leave(user);
}

// Normally this just ends the wait. If the user had already left, the leave is handed on to the
// referee, and its record is erased first so that it is sent once.
void SharedQueue::Seated(const UserId& user, const std::string& refereeNode) {
  waiting_.erase(user);
  const auto early = leftEarly_.find(user);
  if (early == leftEarly_.end()) return;
  leftEarly_.erase(early);
  if (lateLeave_) lateLeave_(user, refereeNode);
}

void SharedQueue::Purge(const std::string& nodeId, const std::vector<std::int64_t>& bets) {
  for (std::int64_t bet : bets) {
    // Dropping a dead node's tickets twice drops nothing more, so an unanswered purge is sent again:
    // a ticket left behind would pair a live player with nobody.
    node_.Redis().Command({"EVAL", kPurge, "2", OrderKey(bet), TicketsKey(bet), nodeId}, nullptr, kAttempts);
  }
}

}  // namespace server
