#include "server/cluster/ClusterNode.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <random>

namespace server {
namespace {

// Dead nodes: registered (or watched) ids whose lease is gone.
constexpr const char* kFindDead = R"lua(
local dead, seen = {}, {}
local ids = redis.call('SMEMBERS', KEYS[1])
for i = 1, #ARGV do ids[#ids + 1] = ARGV[i] end
for _, id in ipairs(ids) do
  if not seen[id] then
    seen[id] = true
    if redis.call('EXISTS', 'sos:node:' .. id) == 0 then dead[#dead + 1] = id end
  end
end
return dead
)lua";

// After a dead node's matches are voided: its users, inbox, match set and registry entry go.
constexpr const char* kForget = R"lua(
local id = ARGV[1]
for _, user in ipairs(redis.call('SMEMBERS', 'sos:users:' .. id)) do
  if redis.call('GET', 'sos:user:' .. user) == id then redis.call('DEL', 'sos:user:' .. user) end
end
redis.call('DEL', 'sos:users:' .. id, 'sos:inbox:' .. id, 'sos:inbox:' .. id .. ':read', 'sos:matches:' .. id)
redis.call('SREM', KEYS[1], id)
return 1
)lua";

// Reads the inbox without taking anything out: what this life of the node handled of it is trimmed
// off first. KEYS[2] keeps "life:count", the count of messages the life trimmed: a read sent again
// after its reply was lost (it may have run) trims nothing more, and nothing read is lost with the
// reply. A count of another life, or none (the inbox was forgotten), trims nothing.
// KEYS: the inbox, its count. ARGV: life, messages handled, most to read.
constexpr const char* kReadInbox = R"lua(
local life, handled = ARGV[1], tonumber(ARGV[2])
local stored = redis.call('GET', KEYS[2])
if stored and string.sub(stored, 1, #life + 1) == life .. ':' then
  local trimmed = tonumber(string.sub(stored, #life + 2))
  if handled > trimmed then redis.call('LTRIM', KEYS[1], handled - trimmed, -1) end
end
redis.call('SET', KEYS[2], life .. ':' .. handled)
return redis.call('LRANGE', KEYS[1], 0, tonumber(ARGV[3]) - 1)
)lua";

constexpr std::chrono::milliseconds kInboxBlock{1000};
constexpr int kInboxBatch = 512;
constexpr std::chrono::milliseconds kInboxRetry{200};
// An inbox nobody reads any more (its node died) disappears after this.
constexpr std::chrono::milliseconds kInboxKeep{60000};

}  // namespace

ClusterNode::ClusterNode(boost::asio::io_context& io, Timers& timers, RedisAddress address, std::string nodeId,
                         std::string advertised, const ServerLog& log, std::chrono::milliseconds commandDeadline)
    : timers_(timers),
      id_(std::move(nodeId)),
      advertised_(std::move(advertised)),
      log_(log),
      beat_(timers),
      watch_(timers),
      retry_(timers),
      self_(std::make_shared<ClusterNode*>(this)) {
  std::weak_ptr<ClusterNode*> weak = self_;
  // Replies run on the game thread, and only while this node exists.
  auto deliver = [&io, weak](std::function<void()> fn) {
    boost::asio::post(io, [weak, fn = std::move(fn)] {
      const auto self = weak.lock();
      if (self && *self) fn();
    });
  };
  commands_ = std::make_unique<RedisClient>(address, commandDeadline, deliver);
  // The inbox read blocks up to kInboxBlock; its deadline covers that.
  inbox_ = std::make_unique<RedisClient>(address, kInboxBlock + commandDeadline, deliver);
  std::random_device random;
  life_ = std::to_string((std::uint64_t{random()} << 32) | random());
  auto redisLog = [this](std::string_view line) {
    if (line.starts_with("redis working again")) {
      log_.Info(line);
    } else {
      log_.Error(line);
    }
  };
  commands_->SetLog(redisLog);
  inbox_->SetLog(redisLog);
}

ClusterNode::~ClusterNode() {
  *self_ = nullptr;
  // The clients' threads stop before the timers and handlers they deliver to go.
  inbox_.reset();
  commands_.reset();
}

base::Status<std::string> ClusterNode::Join() {
  const RedisReply lease = commands_->Call({"SET", LeaseKey(id_), advertised_, "PX", std::to_string(kLease.count())});
  if (lease.Failed()) return base::Fail(lease.text);
  const RedisReply added = commands_->Call({"SADD", NodesKey(), id_});
  if (added.Failed()) return base::Fail(added.text);
  return std::monostate{};
}

void ClusterNode::Start(Message onMessage, Died onDied, Reap reap) {
  onMessage_ = std::move(onMessage);
  onDied_ = std::move(onDied);
  reap_ = std::move(reap);
  Beat();
  watch_.Arm(kBeat, [this] { Watch(); });
  ReadInbox();
}

void ClusterNode::Leave() {
  stopped_ = true;
  beat_.Cancel();
  watch_.Cancel();
  retry_.Cancel();
  commands_->Call({"DEL", LeaseKey(id_)});
}

void ClusterNode::Post(const std::string& nodeId, const nlohmann::ordered_json& message) {
  const std::string key = InboxKey(nodeId);
  commands_->Command({"RPUSH", key, message.dump()}, nullptr);
  commands_->Command({"PEXPIRE", key, std::to_string(kInboxKeep.count())}, nullptr);
}

void ClusterNode::Beat() {
  if (stopped_) return;
  commands_->Command({"SET", LeaseKey(id_), advertised_, "PX", std::to_string(kLease.count())}, nullptr);
  // Re-registers too: a node cleared as dead through a long Redis outage comes back.
  commands_->Command({"SADD", NodesKey(), id_}, nullptr);
  beat_.Arm(kBeat, [this] { Beat(); });
}

void ClusterNode::Watch() {
  if (stopped_) return;
  std::vector<std::string> args{"EVAL", kFindDead, "1", NodesKey()};
  if (watched_) {
    for (std::string& id : watched_()) args.push_back(std::move(id));
  }
  commands_->Command(std::move(args), [this](RedisReply reply) {
    if (!reply.Failed() && reply.IsArray()) {
      // A node id that is live again (restarted under its id) is reported again when it dies.
      std::set<std::string> now;
      for (const RedisReply& item : reply.items) {
        if (item.IsText()) now.insert(item.text);
      }
      std::erase_if(dead_, [&](const std::string& id) { return now.count(id) == 0; });
      for (const RedisReply& item : reply.items) {
        if (!item.IsText() || item.text == id_) continue;
        if (dead_.insert(item.text).second) {
          log_.Warning("cluster: node " + item.text + " lost its lease");
          if (onDied_) onDied_(item.text);
        }
        Claim(item.text);
      }
    }
    watch_.Arm(kBeat, [this] { Watch(); });
  });
}

void ClusterNode::Claim(const std::string& nodeId) {
  if (reaping_.count(nodeId) > 0 || !reap_) return;
  // One survivor clears up; the claim expires, so a claimant that dies midway is replaced.
  commands_->Command({"SET", Key("reap:" + nodeId), id_, "NX", "PX", "60000"}, [this, nodeId](RedisReply reply) {
    if (reply.Failed() || reply.kind != RedisReply::Kind::Status) return;
    reaping_.insert(nodeId);
    log_.Info("cluster: clearing up after node " + nodeId);
    reap_(nodeId, [this, nodeId](bool complete) {
      if (!complete) {
        // Tried again once the claim expires.
        reaping_.erase(nodeId);
        return;
      }
      commands_->Command({"EVAL", kForget, "1", NodesKey(), nodeId}, [this, nodeId](RedisReply done) {
        reaping_.erase(nodeId);
        if (done.Failed()) {
          log_.Error("cluster: could not forget node " + nodeId + ": " + done.text);
          return;
        }
        log_.Info("cluster: node " + nodeId + " cleared");
      });
    });
  });
}

void ClusterNode::ReadInbox() {
  if (stopped_) return;
  const std::string inbox = InboxKey(id_);
  inbox_->Command({"EVAL", kReadInbox, "2", inbox, inbox + ":read", life_, std::to_string(handled_),
                   std::to_string(kInboxBatch)},
                  [this, inbox](RedisReply reply) {
                    if (reply.Failed() || !reply.IsArray()) {
                      retry_.Arm(kInboxRetry, [this] { ReadInbox(); });
                      return;
                    }
                    if (reply.items.empty()) {
                      // Waits for the next message without taking it: the list moved onto itself.
                      const std::string block = std::to_string(kInboxBlock.count() / 1000);
                      inbox_->Command({"BLMOVE", inbox, inbox, "LEFT", "LEFT", block},
                                      [this](RedisReply woke) {
                                        if (woke.Failed()) return retry_.Arm(kInboxRetry, [this] { ReadInbox(); });
                                        ReadInbox();
                                      });
                      return;
                    }
                    handled_ += reply.items.size();
                    for (const RedisReply& item : reply.items) Handle(item.text);
                    ReadInbox();
                  });
}

void ClusterNode::Handle(const std::string& text) {
  nlohmann::ordered_json message = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!message.is_object()) {
    log_.Warning("cluster: a message in the inbox is not a JSON object; dropped");
    return;
  }
  if (onMessage_) onMessage_(message);
}

}  // namespace server
