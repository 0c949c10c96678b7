#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "base/Result.hpp"
#include "server/core/CommandLine.hpp"
#include "server/core/ServerConfig.hpp"
#include "server/core/ServerLog.hpp"

namespace boost::asio {
class io_context;
}

namespace server {

class AdminServer;
class AsioTimers;
class ClusterNode;
class ClusterWallet;
class GameServer;
class HttpSocialVerifier;
class LobbyDesk;
class MatchDesk;
class Relay;
class SettlementOutbox;
class SharedQueue;
class Store;
class StoreServices;
class StoreWorker;

// One node of sos-server from its command line to its stop: it builds every part in order (the
// config, the data folder, the store, the cluster, the results the last run left, the object graph
// of sessions, lobby and admin port), starts the listeners, serves until SIGINT or SIGTERM, and
// takes the parts down again. Each start-up step is a member of its own; one that fails logs what
// and why, and nothing after it starts.
//
// Not the parts' own logic, nor the `admin` command, which main() runs without a server.
class ServerProgram {
 public:
  explicit ServerProgram(const CommandLine& line);
  ~ServerProgram();
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

  // The process's exit code: 0 after a clean stop (or a printed config), 1 when a part could not
  // start, 2 for a setting that cannot work.
  int Serve();

 private:
  // Where the start ends early, and the exit code it ends with.
  struct Exit {
    int code;
  };
  using Step = base::Status<Exit>;

  Step LoadConfig();
  Step OpenDataFolder();
  Step OpenStore();
  Step JoinCluster();
  // Pays the results an earlier run announced during a store outage, then voids the matches it
  // left running.
  Step ReplayOutboxAndVoidLeftovers();
  Step BuildParts();
  Step StartListeners();
  void StartCluster();
  // The start lines, admin.port for `sos-server admin`, and "listening on".
  void Announce();
  void Run();
  void Stop(int signal);
  // The parts that must not act on a match any more once the desk is gone.
  void DetachDesk();

  const CommandLine& line_;
  ServerLog log_;
  ServerConfig config_;
  std::filesystem::path data_;
  std::string adminToken_;
  std::string nodeId_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<boost::asio::io_context> io_;
  std::unique_ptr<AsioTimers> timers_;
  std::unique_ptr<StoreWorker> worker_;
  std::unique_ptr<ClusterNode> node_;
  std::unique_ptr<StoreServices> services_;
  std::unique_ptr<SettlementOutbox> heldResults_;
  std::unique_ptr<ClusterWallet> clusterWallet_;
  std::unique_ptr<GameServer> game_;
  std::unique_ptr<LobbyDesk> lobby_;
  // The lobby, or the cluster's relay in front of it; null once stopping. The admin port reads it.
  MatchDesk* desk_ = nullptr;
  std::unique_ptr<SharedQueue> sharedQueue_;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<HttpSocialVerifier> verifier_;
  std::unique_ptr<AdminServer> admin_;
};

}  // namespace server
