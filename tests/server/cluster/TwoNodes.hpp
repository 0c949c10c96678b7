#pragma once

// Fixtures of the cluster's Redis tests: a redis-server of the test's own, and two nodes with a
// lobby each over it on one simulated clock.

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "SlowRedis.hpp"
#include "TempDir.hpp"
#include "server/cluster/ClusterNode.hpp"
#include "server/cluster/RedisClient.hpp"
#include "server/cluster/SharedQueue.hpp"
#include "server/cluster/SharedTables.hpp"
#include "server/match/Lobby.hpp"
#include "server/match/SimulatedTimers.hpp"
#include "support/FakePorts.hpp"
#include "support/RedisInstance.hpp"

namespace clustertest {

using namespace std::chrono_literals;
using server::RedisClient;
using server::RedisReply;

class RedisClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(redis_.WaitReady(10s)) << redis_.Error(); }

  std::unique_ptr<RedisClient> Client(std::uint16_t port, std::chrono::milliseconds deadline = 1000ms) {
    server::RedisAddress address;
    address.port = port;
    auto client = std::make_unique<RedisClient>(address, deadline, [this](std::function<void()> fn) {
      boost::asio::post(io_, std::move(fn));
    });
    client->SetLog([this](std::string_view line) { logged_.emplace_back(line); });
    return client;
  }

  server::contract::TempDir root_;
  sos::test::RedisInstance redis_{root_.Path() / "redis"};
  boost::asio::io_context io_;
  std::vector<std::string> logged_;
};

// Two nodes with a lobby each over one Redis (shared rooms and private tables); the escrows the
// lobbies ask for show who was paired.
class SharedQueueTest : public RedisClientTest {
 protected:
  struct Side {
    Side(boost::asio::io_context& io, server::SimulatedTimers& timers, std::uint16_t port, const std::string& id,
         const server::ServerLog& log, std::chrono::milliseconds deadline = server::ClusterNode::kCommandDeadline)
        : ports(timers),
          node(io, timers, Address(port), id, id, log, deadline),
          lobby(server::MatchRules{}, ports, timers, 7),
          queue(node, lobby, timers, server::Timers::Duration(10'000)),
          tables(node, server::PrivateTables::kCodeLife) {
      lobby.UseQueue(&queue);
      lobby.UseTableBook(&tables);
      tables.OnRemoteSeat([this](const server::MatchPlayer& creator, const std::string& nodeId, const std::string& code) {
        remoteSeats.push_back({creator.id, nodeId, code});
      });
    }
    static server::RedisAddress Address(std::uint16_t port) {
      server::RedisAddress address;
      address.port = port;
      return address;
    }
    matchtest::FakePorts ports;
    server::ClusterNode node;
    server::Lobby lobby;
    server::SharedQueue queue;
    server::SharedTables tables;
    // Creators of other nodes this node seated: {user, their node, code}.
    std::vector<std::array<std::string, 3>> remoteSeats;
  };

  void SetUp() override {
    RedisClientTest::SetUp();
    a_ = std::make_unique<Side>(io_, timers_, redis_.Port(), "a", log_);
    b_ = std::make_unique<Side>(io_, timers_, redis_.Port(), "b", log_);
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
  }

  static server::MatchPlayer Player(int n) {
    server::MatchPlayer player;
    player.id = std::to_string(n);
    player.name = "p" + std::to_string(n);
    player.picture = "1";
    player.socketId = "s" + std::to_string(n);
    player.coins = 5000;
    return player;
  }
  // Every command either node sent is through, and its reply handled.
  void Settle() {
    for (Side* side : {a_.get(), b_.get()}) {
      ASSERT_EQ(side->node.Redis().Call({"PING"}).text, "PONG");
    }
    io_.poll();
    io_.restart();
  }
  std::size_t Escrows() const { return a_->ports.escrows.size() + b_->ports.escrows.size(); }

  // A node `id` with a short command deadline, whose log tells when Redis kept it waiting.
  struct SlowSide {
    SlowSide(SharedQueueTest& test, const std::string& id)
        : log([this](server::LogLevel, std::string_view line) {
            if (line.find("redis") == std::string_view::npos) return;
            std::lock_guard lock(mutex);
            late = true;
            told.notify_all();
          }),
          side(test.io_, test.timers_, test.redis_.Port(), id, log, 200ms) {}
    std::mutex mutex;
    std::condition_variable told;
    bool late = false;
    server::ServerLog log;
    Side side;
  };
  // Ways Redis keeps a node's next command past its deadline: it drops it (the node gave up the
  // connection while Redis held its scripts), or runs it later all the same (a slow script just
  // ahead of it in one batch on the node's connection: sent while a quicker one before it runs).
  struct Late {
    const char* name;
    std::function<void(Side& node)> slow;
    std::function<void()> release;
  };
  std::vector<Late> LateCases() {
    return {
        {"dropped", [this](Side&) { ASSERT_EQ(redis_.Ask("CLIENT PAUSE 20000 WRITE"), "+OK\r\n"); },
         [this] { ASSERT_EQ(redis_.Ask("CLIENT UNPAUSE"), "+OK\r\n"); }},
        {"run late", [this](Side& node) { ASSERT_TRUE(Slow(node.node.Redis(), Probe())); }, [] {}},
    };
  }
  // A client whose PING goes unanswered for 20 ms while Redis runs a script.
  RedisClient& Probe() {
    if (!probe_) probe_ = Client(redis_.Port(), 20ms);
    return *probe_;
  }
  // Waits until Redis kept the slow node's command past its deadline, then lets Redis go on.
  static ::testing::AssertionResult KeptLate(SlowSide& slow, const Late& late) {
    std::unique_lock lock(slow.mutex);
    const bool missed = slow.told.wait_for(lock, 10s, [&] { return slow.late; });
    late.release();
    if (!missed) return ::testing::AssertionFailure() << late.name << ": the command was answered in time";
    return ::testing::AssertionSuccess();
  }
  // Every send of the slow node's commands, up to `attempts` each, is through and answered.
  void Answered(Side& slow, int attempts) {
    for (int step = 0; step < attempts; ++step) {
      io_.poll();
      io_.restart();
      ASSERT_EQ(slow.node.Redis().Call({"PING"}).text, "PONG");
    }
    io_.poll();
    io_.restart();
  }

  server::SimulatedTimers timers_;
  server::ServerLog log_;
  std::unique_ptr<Side> a_;
  std::unique_ptr<Side> b_;
  std::unique_ptr<RedisClient> probe_;
};


}  // namespace clustertest
