#include "server/cluster/SharedTables.hpp"

#include <charconv>
#include <random>

#include "server/cluster/ClusterNode.hpp"
#include "server/cluster/SharedQueue.hpp"

namespace server {
namespace {

// A code's hash: state "open" (ticket, bet, creator, node, op) or "ended" (why, op; a take's ticket
// and bet). `op` names the call that stored or ended it: a call whose reply was lost (a slow Redis
// past the deadline: it may have run) is sent again, and finds what it did itself.

// KEYS: the code, the node's list of codes. ARGV: ticket, bet, creator, node, life (ms), op.
// 1: stored; 0: the code is open or ended lately.
constexpr const char* kPut = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then
  if redis.call('HGET', KEYS[1], 'op') == ARGV[6] then return 1 end
  return 0
end
redis.call('HSET', KEYS[1], 'state', 'open', 'ticket', ARGV[1], 'bet', ARGV[2], 'creator', ARGV[3], 'node', ARGV[4],
           'op', ARGV[6])
redis.call('PEXPIRE', KEYS[1], ARGV[5])
redis.call('SADD', KEYS[2], KEYS[1])
return 1
)lua";

// Marks a code ended by `op` (kept `life` ms) and off its node's list; shared by the scripts below.
constexpr const char* kClose = R"lua(
local function close(key, why, life, op)
  local node = redis.call('HGET', key, 'node')
  redis.call('DEL', key)
  redis.call('HSET', key, 'state', 'ended', 'why', why, 'op', op)
  redis.call('PEXPIRE', key, life)
  if node then redis.call('SREM', ARGV[#ARGV] .. node, key) end
end
)lua";

// KEYS: the code. ARGV: joiner, joiner's coins, life (ms), the leases' key prefix, op, the lists'
// key prefix. {'seated', ticket, bet} | {'unknown'} | {'ended', why} | {'own'} | {'short'}. The
// code of a node whose lease is gone ends at once: its creator went with the node.
constexpr const char* kTake = R"lua(
local state = redis.call('HGET', KEYS[1], 'state')
if not state then return {'unknown'} end
if state ~= 'open' then
  if redis.call('HGET', KEYS[1], 'why') == 'taken' and redis.call('HGET', KEYS[1], 'op') == ARGV[5] then
    return {'seated', redis.call('HGET', KEYS[1], 'ticket'), redis.call('HGET', KEYS[1], 'bet')}
  end
  return {'ended', redis.call('HGET', KEYS[1], 'why') or 'cancelled'}
end
if redis.call('EXISTS', ARGV[4] .. redis.call('HGET', KEYS[1], 'node')) == 0 then
  close(KEYS[1], 'cancelled', ARGV[3], ARGV[5])
  return {'ended', 'cancelled'}
end
if redis.call('HGET', KEYS[1], 'creator') == ARGV[1] then return {'own'} end
local bet = redis.call('HGET', KEYS[1], 'bet')
if tonumber(ARGV[2]) < tonumber(bet) then return {'short'} end
local ticket = redis.call('HGET', KEYS[1], 'ticket')
close(KEYS[1], 'taken', ARGV[3], ARGV[5])
redis.call('HSET', KEYS[1], 'ticket', ticket, 'bet', bet)
return {'seated', ticket, bet}
)lua";

// KEYS: the code. ARGV: creator, why, life (ms), op, the lists' key prefix. 1 when it was open.
constexpr const char* kEnd = R"lua(
if redis.call('HGET', KEYS[1], 'state') ~= 'open' or redis.call('HGET', KEYS[1], 'creator') ~= ARGV[1] then
  if redis.call('HGET', KEYS[1], 'state') == 'ended' and redis.call('HGET', KEYS[1], 'op') == ARGV[4] then
    return 1
  end
  return 0
end
close(KEYS[1], ARGV[2], ARGV[3], ARGV[4])
return 1
)lua";

// KEYS: the dead node's list. ARGV: node, life (ms), the lists' key prefix. The codes ended.
constexpr const char* kPurge = R"lua(
local ended = 0
for _, key in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if redis.call('HGET', key, 'state') == 'open' and redis.call('HGET', key, 'node') == ARGV[1] then
    close(key, 'cancelled', ARGV[2], 'purge')
    ended = ended + 1
  end
end
redis.call('DEL', KEYS[1])
return ended
)lua";

// A script with the closing function in front of it.
std::string WithClose(const char* script) { return std::string(kClose) + script; }

}  // namespace

SharedTables::SharedTables(ClusterNode& node, std::chrono::milliseconds life)
    : node_(node), life_(life), self_(std::make_shared<SharedTables*>(this)) {
  // Unique across the node's restarts under the same id: an old marker is never taken for a new call.
  std::random_device random;
  opPrefix_ = node_.Id() + ":" + std::to_string((std::uint64_t{random()} << 32) | random()) + ":";
}

SharedTables::~SharedTables() { *self_ = nullptr; }

std::string SharedTables::TableKey(const std::string& code) { return ClusterNode::Key("friendcode:" + code); }

std::string SharedTables::NodeTablesKey(const std::string& nodeId) { return ClusterNode::Key("friendcodes:" + nodeId); }

void SharedTables::Ask(std::vector<std::string> args, std::function<void(RedisReply)> done) {
  // No reply is no answer: the script may have run. Sent again, it finds what it did.
  node_.Redis().Command(std::move(args),
                        [weak = std::weak_ptr<SharedTables*>(self_), done = std::move(done)](RedisReply reply) {
                          const auto self = weak.lock();
                          if (self && *self) done(std::move(reply));
                        },
                        kAttempts);
}

void SharedTables::Put(const std::string& code, const MatchPlayer& creator, std::int64_t bet,
                       std::function<void(Stored)> done) {
  // The key outlives the code by a margin: the creator's node ends it at its time.
  const std::string keep = std::to_string((2 * life_).count());
  Ask({"EVAL", kPut, "2", TableKey(code), NodeTablesKey(node_.Id()), SharedQueue::Ticket(creator, node_.Id()),
       std::to_string(bet), creator.id, node_.Id(), keep, opPrefix_ + std::to_string(++ops_)},
      [done = std::move(done)](RedisReply reply) {
        if (reply.Failed() || !reply.IsInteger()) return done(Stored::Failed);
        done(reply.integer == 1 ? Stored::Yes : Stored::Clash);
      });
}

void SharedTables::Take(const std::string& code, const MatchPlayer& joiner, std::function<void(Taken)> done) {
  Ask({"EVAL", WithClose(kTake), "1", TableKey(code), joiner.id, std::to_string(joiner.coins),
       std::to_string(life_.count()), ClusterNode::LeaseKey(""), opPrefix_ + std::to_string(++ops_), NodeTablesKey("")},
      [this, code, done = std::move(done)](RedisReply reply) {
        Taken taken;
        if (reply.Failed() || !reply.IsArray() || reply.items.empty()) return done(std::move(taken));
        const std::string& kind = reply.items[0].text;
        if (kind == "unknown") {
          taken.kind = Taken::Kind::Unknown;
        } else if (kind == "ended" && reply.items.size() == 2) {
          taken.kind = Taken::Kind::Ended;
          taken.why = reply.items[1].text;
        } else if (kind == "own") {
          taken.kind = Taken::Kind::Own;
        } else if (kind == "short") {
          taken.kind = Taken::Kind::Short;
        } else if (kind == "seated" && reply.items.size() == 3) {
          std::string creatorNode;
          const std::string& bet = reply.items[2].text;
          const auto [end, ec] = std::from_chars(bet.data(), bet.data() + bet.size(), taken.bet);
          if (SharedQueue::ReadTicket(reply.items[1].text, taken.creator, creatorNode) && ec == std::errc() &&
              end == bet.data() + bet.size()) {
            taken.kind = Taken::Kind::Seated;
            // The creator's node must know where its player's match is refereed before any of it.
            if (creatorNode != node_.Id() && remoteSeat_) remoteSeat_(taken.creator, creatorNode, code);
          }
        }
        done(std::move(taken));
      });
}

void SharedTables::End(const std::string& code, const UserId& creator, const std::string& why,
                       std::function<void(bool)> done) {
  Ask({"EVAL", WithClose(kEnd), "1", TableKey(code), creator, why, std::to_string(life_.count()),
       opPrefix_ + std::to_string(++ops_), NodeTablesKey("")},
      [done = std::move(done)](RedisReply reply) {
        // Unanswered however often asked: unknown, so the code is treated as taken meanwhile.
        done(!reply.Failed() && reply.IsInteger() && reply.integer == 1);
      });
}

void SharedTables::Purge(const std::string& nodeId) {
  node_.Redis().Command({"EVAL", WithClose(kPurge), "1", NodeTablesKey(nodeId), nodeId, std::to_string(life_.count()),
                         NodeTablesKey("")},
                        nullptr, kAttempts);  // closing a closed code again changes nothing
}

}  // namespace server
