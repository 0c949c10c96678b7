#pragma once

// Fixtures of the cluster's Redis tests: a redis-server of the test's own, and two nodes with a
// lobby each over it on one simulated clock.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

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

  server::SimulatedTimers timers_;
  server::ServerLog log_;
  std::unique_ptr<Side> a_;
  std::unique_ptr<Side> b_;
};


}  // namespace clustertest
