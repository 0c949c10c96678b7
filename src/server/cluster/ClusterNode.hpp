#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Result.hpp"
#include "server/cluster/RedisClient.hpp"
#include "server/core/ServerLog.hpp"
#include "server/match/Timers.hpp"

namespace boost::asio {
class io_context;
}

namespace server {

// This process as one node of a cluster that shares a Redis: its id, its lease (renewed every
// second, gone some seconds after the process is), the registry of nodes, and its inbox, a Redis
// list that other nodes push messages to and that this node drains in order. It notices nodes
// whose lease expired and reports each one once; the first live node to claim a dead one also
// clears what it left behind (through `Reap`). The inbox is read without taking anything out, and
// what was handled is trimmed off by the next read, so a read whose reply is lost (a slow Redis
// past the deadline: it may have run) loses no message.
//
// Knows nothing of matches or sockets: the relay and the wallet listen to it.
class ClusterNode {
 public:
  using Message = std::function<void(const nlohmann::ordered_json& message)>;
  // Cleans up after a dead node; calls `done` once, true when nothing of it is left to close.
  using Reap = std::function<void(const std::string& nodeId, std::function<void(bool complete)> done)>;
  using Died = std::function<void(const std::string& nodeId)>;

  static constexpr std::chrono::milliseconds kLease{3000};
  static constexpr std::chrono::milliseconds kBeat{1000};
  // How long a command may wait for its reply before it counts as failed.
  static constexpr std::chrono::milliseconds kCommandDeadline{1000};

  ClusterNode(boost::asio::io_context& io, Timers& timers, RedisAddress address, std::string nodeId,
              std::string advertised, const ServerLog& log,
              std::chrono::milliseconds commandDeadline = kCommandDeadline);
  ~ClusterNode();
  ClusterNode(const ClusterNode&) = delete;
  ClusterNode& operator=(const ClusterNode&) = delete;

  // Registers and takes the lease, waiting for Redis (start-up). Redis's error when it does not answer.
  base::Status<std::string> Join();
  // Starts the lease, the watch of the other nodes and the inbox.
  void Start(Message onMessage, Died onDied, Reap reap);
  // Gives up the lease at once (a clean stop): the others clear what is left as for a crash,
  // which finds nothing more to do than the stop itself did.
  void Leave();

  const std::string& Id() const { return id_; }
  // Pushes a message into the inbox of a node (this one included).
  void Post(const std::string& nodeId, const nlohmann::ordered_json& message);
  // Nodes this node depends on now (their lease is watched even once out of the registry).
  void SetWatched(std::function<std::vector<std::string>()> watched) { watched_ = std::move(watched); }
  RedisClient& Redis() { return *commands_; }
  bool Available() const { return commands_->Available(); }

  // Key names, all under one prefix so the Redis may be shared.
  static std::string Key(std::string_view name) { return "sos:" + std::string(name); }
  static std::string LeaseKey(const std::string& id) { return Key("node:" + id); }
  static std::string InboxKey(const std::string& id) { return Key("inbox:" + id); }
  static std::string MatchesKey(const std::string& id) { return Key("matches:" + id); }
  static std::string UsersKey(const std::string& id) { return Key("users:" + id); }
  static std::string UserKey(const std::string& userId) { return Key("user:" + userId); }
  static std::string NodesKey() { return Key("nodes"); }

 private:
  void Beat();
  void Watch();
  void ReadInbox();
  void Handle(const std::string& text);
  void Claim(const std::string& nodeId);

  Timers& timers_;
  std::string id_;
  std::string advertised_;
  const ServerLog& log_;
  std::unique_ptr<RedisClient> commands_;
  std::unique_ptr<RedisClient> inbox_;
  Message onMessage_;
  Died onDied_;
  Reap reap_;
  std::function<std::vector<std::string>()> watched_;
  std::set<std::string> dead_;      // reported once each
  std::set<std::string> reaping_;   // claimed by this node, cleanup under way
  // This life of the node (a restart under the same id is another) and the inbox messages it handled.
  std::string life_;
  std::uint64_t handled_ = 0;
  TimerSlot beat_;
  TimerSlot watch_;
  TimerSlot retry_;
  bool stopped_ = false;
  std::shared_ptr<ClusterNode*> self_;
};

}  // namespace server
