#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "GameLoad.hpp"
#include "sio/client/Manager.hpp"
#include "ServerProcess.hpp"
#include "TempDir.hpp"
#include "support/HaproxyInstance.hpp"
#include "support/RedisInstance.hpp"

namespace e2e {

// One match start or end as a node logged it.
struct LoggedMatch {
  std::string matchId;
  std::string players[2];
};

// One guest on a socket of its own, signed in with "SP", keeping every "res" it receives.
class RawPlayer {
 public:
  // Connects to `url` and signs in as the guest of device `sno`; SignedIn() tells whether "SPR" came.
  RawPlayer(const std::string& url, const std::string& sno);
  ~RawPlayer();
  bool SignedIn() const { return Last("SPR") != nullptr; }
  std::string UserId() const;
  // The latest "data" of `event`, or null.
  const nlohmann::ordered_json* Last(const std::string& event) const;
  // Runs the socket until `event` arrives; whether it did.
  bool WaitFor(const std::string& event, std::chrono::milliseconds timeout);
  // Runs the socket until the `count`-th `event` has arrived; whether it did.
  bool WaitForCount(const std::string& event, std::size_t count, std::chrono::milliseconds timeout);
  std::size_t Count(const std::string& event) const;
  // Runs the socket until `done` holds; whether it did.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Sends one request as the client does: "req" with the envelope as text.
  void Send(const std::string& event, const nlohmann::ordered_json& data);
  // Runs the socket until the server closes it; whether it did.
  bool WaitClosed(std::chrono::milliseconds timeout);
  // Asks the node for its configuration until `done` holds for a "CONFIG" (each ask waits for its
  // answer), up to `timeout`; whether it held.
  bool ConfigUntil(const std::function<bool(const nlohmann::ordered_json&)>& done, std::chrono::milliseconds timeout);

 private:
  boost::asio::io_context io_;
  std::unique_ptr<sio::Manager> manager_;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> received_;
  bool closed_ = false;
};

// A fixture with a whole cluster on loopback: a redis-server, three `sos-server` nodes sharing it
// and one PostgreSQL database, and haproxy in front of them, every one on a free port and all gone with the
// test. Bots (the load client's) reach the nodes through haproxy only.
class ClusterWorld : public ::testing::Test {
 protected:
  static constexpr int kNodes = 3;

  void SetUp() override;

  std::string Url() const { return haproxy_->Url(); }
  sos::bench::GameLoadResult Load(int bots, std::chrono::milliseconds duration, const std::string& tag);
  server::contract::ServerProcess& Node(int index) { return *nodes_[static_cast<std::size_t>(index)]; }
  std::string NodeId(int index) const { return "node" + std::to_string(index + 1); }
  std::string NodeLog(int index) const;
  // Every node's warning and error lines, each led by its node: what a failed load check prints.
  std::string NodeTroubles() const;

  // `sos-server admin … ARGS` against one node: {exit code, standard output}.
  std::pair<int, std::string> Admin(int node, const std::vector<std::string>& args);
  // A counter of a node's metrics page (0 when missing).
  std::uint64_t Counter(int node, const std::string& name);
  // The ledger check passes and no coin is held in a running match.
  void ExpectLedgerSettled();

  // Matches a node logged as started, or as ended, in order.
  std::vector<LoggedMatch> Started(int node) const;
  std::vector<std::string> Ended(int node) const;
  // Lines of a node's log that contain `text`.
  std::vector<std::string> LogLines(int node, const std::string& text) const;
  // Reads the logs until `done` holds, up to `timeout`; whether it held.
  bool WaitForLogs(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Keys the nodes' config file gets on top of the cluster's own (set before SetUp).
  nlohmann::json configPatch_ = nlohmann::json::object();
  server::contract::TempDir root_;
  std::string store_;
  std::unique_ptr<sos::test::RedisInstance> redis_;
  std::vector<std::unique_ptr<server::contract::ServerProcess>> nodes_;
  std::unique_ptr<sos::test::HaproxyInstance> haproxy_;
};

}  // namespace e2e
