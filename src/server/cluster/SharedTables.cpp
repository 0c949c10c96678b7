#include "server/cluster/SharedTables.hpp"

#include <charconv>

#include "server/cluster/ClusterNode.hpp"
#include "server/cluster/SharedQueue.hpp"

namespace server {
namespace {

// A code's hash: state "open" (ticket, bet, creator, node) or "ended" (why).

// KEYS: the code, the node's list of codes. ARGV: ticket, bet, creator, node, life (ms).
// 1: stored; 0: the code is open or ended lately.
constexpr const char* kPut = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'state', 'open', 'ticket', ARGV[1], 'bet', ARGV[2], 'creator', ARGV[3], 'node', ARGV[4])
redis.call('PEXPIRE', KEYS[1], ARGV[5])
redis.call('SADD', KEYS[2], KEYS[1])
return 1
)lua";

// Marks a code ended (kept `life` ms) and off its node's list; shared by the scripts below.
constexpr const char* kClose = R"lua(
local function close(key, why, life)
  local node = redis.call('HGET', key, 'node')
  redis.call('DEL', key)
  redis.call('HSET', key, 'state', 'ended', 'why', why)
  redis.call('PEXPIRE', key, life)
  if node then redis.call('SREM', ARGV[#ARGV] .. node, key) end
end
)lua";

// KEYS: the code. ARGV: joiner, joiner's coins, life (ms), the leases' key prefix, the lists' key
// prefix. {'seated', ticket, bet} | {'unknown'} | {'ended', why} | {'own'} | {'short'}. The code
// of a node whose lease is gone ends at once: its creator went with the node.
constexpr const char* kTake = R"lua(
local state = redis.call('HGET', KEYS[1], 'state')
if not state then return {'unknown'} end
if state ~= 'open' then return {'ended', redis.call('HGET', KEYS[1], 'why') or 'cancelled'} end
if redis.call('EXISTS', ARGV[4] .. redis.call('HGET', KEYS[1], 'node')) == 0 then
  close(KEYS[1], 'cancelled', ARGV[3])
  return {'ended', 'cancelled'}
end
if redis.call('HGET', KEYS[1], 'creator') == ARGV[1] then return {'own'} end
local bet = redis.call('HGET', KEYS[1], 'bet')
if tonumber(ARGV[2]) < tonumber(bet) then return {'short'} end
local ticket = redis.call('HGET', KEYS[1], 'ticket')
close(KEYS[1], 'taken', ARGV[3])
return {'seated', ticket, bet}
)lua";

// KEYS: the code. ARGV: creator, why, life (ms), the lists' key prefix. 1 when it was open.
constexpr const char* kEnd = R"lua(
if redis.call('HGET', KEYS[1], 'state') ~= 'open' or redis.call('HGET', KEYS[1], 'creator') ~= ARGV[1] then
  return 0
end
close(KEYS[1], ARGV[2], ARGV[3])
return 1
)lua";

// KEYS: the dead node's list. ARGV: node, life (ms), the lists' key prefix. The codes ended.
constexpr const char* kPurge = R"lua(
local ended = 0
for _, key in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if redis.call('HGET', key, 'state') == 'open' and redis.call('HGET', key, 'node') == ARGV[1] then
    close(key, 'cancelled', ARGV[2])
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
    : node_(node), life_(life), self_(std::make_shared<SharedTables*>(this)) {}

SharedTables::~SharedTables() { *self_ = nullptr; }

std::string SharedTables::TableKey(const std::string& code) { return ClusterNode::Key("friendcode:" + code); }

std::string SharedTables::NodeTablesKey(const std::string& nodeId) { return ClusterNode::Key("friendcodes:" + nodeId); }

void SharedTables::Put(const std::string& code, const MatchPlayer& creator, std::int64_t bet,
                       std::function<void(Stored)> done) {
  // The key outlives the code by a margin: the creator's node ends it at its time.
  const std::string keep = std::to_string((2 * life_).count());
  node_.Redis().Command({"EVAL", kPut, "2", TableKey(code), NodeTablesKey(node_.Id()), SharedQueue::Ticket(creator, node_.Id()),
                         std::to_string(bet), creator.id, node_.Id(), keep},
                        [weak = std::weak_ptr<SharedTables*>(self_), done = std::move(done)](RedisReply reply) {
                          const auto self = weak.lock();
                          if (!self || !*self) return;
                          if (reply.Failed() || !reply.IsInteger()) return done(Stored::Failed);
                          done(reply.integer == 1 ? Stored::Yes : Stored::Clash);
                        });
}

void SharedTables::Take(const std::string& code, const MatchPlayer& joiner, std::function<void(Taken)> done) {
  node_.Redis().Command(
      {"EVAL", WithClose(kTake), "1", TableKey(code), joiner.id, std::to_string(joiner.coins),
       std::to_string(life_.count()), ClusterNode::LeaseKey(""), NodeTablesKey("")},
      [weak = std::weak_ptr<SharedTables*>(self_), code, done = std::move(done)](RedisReply reply) {
        const auto self = weak.lock();
        if (!self || !*self) return;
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
            SharedTables& me = **self;
            if (creatorNode != me.node_.Id() && me.remoteSeat_) me.remoteSeat_(taken.creator, creatorNode, code);
          }
        }
        done(std::move(taken));
      });
}

void SharedTables::End(const std::string& code, const UserId& creator, const std::string& why,
                       std::function<void(bool)> done) {
  node_.Redis().Command({"EVAL", WithClose(kEnd), "1", TableKey(code), creator, why, std::to_string(life_.count()),
                         NodeTablesKey("")},
                        [weak = std::weak_ptr<SharedTables*>(self_), done = std::move(done)](RedisReply reply) {
                          const auto self = weak.lock();
                          if (!self || !*self) return;
                          // A failed end: unknown, so the code is treated as taken meanwhile.
                          done(!reply.Failed() && reply.IsInteger() && reply.integer == 1);
                        });
}

void SharedTables::Purge(const std::string& nodeId) {
  node_.Redis().Command({"EVAL", WithClose(kPurge), "1", NodeTablesKey(nodeId), nodeId, std::to_string(life_.count()),
                         NodeTablesKey("")},
                        nullptr);
}

}  // namespace server
