// sos-server: the game server of SOS Quorvel. `sos-server [flags]` serves the game on one port
// (HTTP "/" and Socket.IO) and the admin requests on a loopback port; `sos-server admin ...`
// talks to a running server. See the README for the flags and the config file.

#include <csignal>
#include <random>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <nlohmann/json.hpp>

#include "base/Escaped.hpp"
#include "server/admin/AdminApi.hpp"
#include "server/admin/AdminClient.hpp"
#include "server/admin/AdminServer.hpp"
#include "server/cluster/ClusterNode.hpp"
#include "server/cluster/ClusterWallet.hpp"
#include "server/cluster/Relay.hpp"
#include "server/cluster/SharedQueue.hpp"
#include "server/core/CommandLine.hpp"
#include "server/core/DataFolder.hpp"
#include "server/core/GameServer.hpp"
#include "server/core/GuardedRun.hpp"
#include "server/core/HttpSocialVerifier.hpp"
#include "server/core/LobbyDesk.hpp"
#include "server/core/LogWriter.hpp"
#include "server/core/PolicyFile.hpp"
#include "server/core/StoreServices.hpp"
#include "server/core/ServerConfig.hpp"
#include "server/core/ServerLog.hpp"
#include "server/match/AsioTimers.hpp"
#include "server/match/Lobby.hpp"
#include "server/store/SettlementOutbox.hpp"
#include "server/store/StoreFactory.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/StoreWorker.hpp"

namespace {

using Json = nlohmann::ordered_json;

int Serve(const server::CommandLine& line) {
  server::ServerLog log;
  log.SetDebug(line.verbose);
  server::ServerConfig config;
  try {
    if (!line.configFile.empty()) config = server::LoadServerConfig(line.configFile);
  } catch (const server::ConfigError& e) {
    std::cerr << "sos-server: " << e.what() << "\n";
    return 2;
  }
  if (line.port) config.port = *line.port;
  if (line.adminPort) config.adminPort = *line.adminPort;
  if (!line.store.empty()) config.store = line.store;
  if (!line.redis.empty()) config.redis = line.redis;
  if (!line.nodeId.empty()) config.nodeId = line.nodeId;
  if (!line.web.empty()) config.web = line.web;
  if (!line.tlsCert.empty()) config.tlsCert = line.tlsCert;
  if (!line.tlsKey.empty()) config.tlsKey = line.tlsKey;
  if (config.tlsCert.empty() != config.tlsKey.empty()) {
    std::cerr << "sos-server: TLS needs both a certificate (--tls-cert, \"tlsCert\") and its key (--tls-key, \"tlsKey\")\n";
    return 2;
  }
  const std::filesystem::path data = line.dataFolder.empty() ? server::DefaultDataFolder() : std::filesystem::path(line.dataFolder);
  if (line.printConfig) {
    Json printed = server::ServerConfigJson(config);
    // Where the secret comes from, never its value.
    if (config.adSecret.empty()) printed["adSecret"] = "(from " + (data / "ad.secret").string() + ")";
    std::cout << printed.dump(2) << std::endl;
    return 0;
  }

  std::string adminToken;
  try {
    server::EnsureDataFolder(data);
    adminToken = server::ReadOrCreateSecret(data / "admin.token");
    if (config.adSecret.empty()) config.adSecret = server::ReadOrCreateSecret(data / "ad.secret");
  } catch (const server::DataFolderError& e) {
    log.Error(e.what());
    return 1;
  }

  // A cluster node's id: its matches carry it in the store, and its lease in Redis.
  std::string nodeId = config.nodeId;
  if (!config.redis.empty() && nodeId.empty()) {
    std::random_device random;
    nodeId = "n" + std::to_string(random()) + std::to_string(random());
  }
  server::StoreSettings settings;
  settings.node = nodeId;
  settings.startCoins = config.startCoins;
  settings.bonusAmounts = config.bonusAmounts;
  settings.dayOffset = config.dayOffset;
  settings.videosPerWindow = config.videosPerWindow;
  settings.videoWindow = config.videoWindow;
  settings.videoCoins = config.videoCoins;
  std::unique_ptr<server::Store> store;
  const std::string storeName =
      config.store.empty() ? "SQLite " + (data / "sos.db").string() : "PostgreSQL " + server::MaskStoreUrl(config.store);
  try {
    store = server::OpenStore(config.store, data, settings);
  } catch (const std::exception& e) {
    log.Error("cannot open the store (" + storeName + "): " + e.what());
    return 1;
  }
  log.Info("store: " + storeName);

  boost::asio::io_context io;
  server::AsioTimers timers(io);
  server::StoreWorker worker(std::move(store), io);
  worker.SetLog([&log](std::string_view text) {
    // The worker reports an outage's start and its end, once each.
    if (text.starts_with("store working again")) {
      log.Info(text);
    } else {
      log.Error(text);
    }
  });
  // A cluster node: the shared Redis answers before anything else starts.
  std::unique_ptr<server::ClusterNode> node;
  if (!config.redis.empty()) {
    const auto address = server::ParseRedisAddress(config.redis);
    if (!address) {
      log.Error("redis must be a redis://[[user]:password@]host[:port][/db] address");
      return 2;
    }
    node = std::make_unique<server::ClusterNode>(io, timers, *address, nodeId,
                                                 config.bind + ":" + std::to_string(config.port), log);
    std::string error;
    if (!node->Join(error)) {
      log.Error("cannot join the cluster at " + server::MaskRedisUrl(config.redis) + ": " + error);
      return 1;
    }
    log.Info("cluster node " + nodeId + " on " + server::MaskRedisUrl(config.redis));
  }
  std::unique_ptr<server::StoreServices> services;
  // Results announced during a store outage of an earlier run: paid before anything is voided.
  server::SettlementOutbox heldResults(data / "settlements.outbox");
  try {
    services = std::make_unique<server::StoreServices>(worker, config.adSecret);
    const auto replayed = worker.Call<server::SettlementOutbox::Replayed>(
        [&heldResults](server::Store& db) { return heldResults.Replay(db); });
    if (replayed.applied + replayed.alreadyClosed + replayed.refused > 0) {
      log.Info("settlement outbox: " + std::to_string(replayed.applied) + " result(s) of the last run paid, " +
               std::to_string(replayed.alreadyClosed) + " already closed");
    }
    for (const std::string& lost : replayed.voidedFirst) {
      log.Warning("settlement outbox: the win of user " + lost.substr(0, lost.find(' ')) + " in match " +
                  lost.substr(lost.find(' ') + 1) +
                  " was voided before it could be paid (bets refunded); make it good with sos-server admin grant");
    }
    if (replayed.refused > 0) {
      log.Warning("settlement outbox: " + std::to_string(replayed.refused) + " result(s) refused by the store (unknown match)");
    }
    // Only this node's own (a cluster's other nodes void the matches of a node that died).
    const std::vector<std::string> voided = services->VoidLeftoverMatches();
    if (!voided.empty()) {
      log.Warning("voided " + std::to_string(voided.size()) + " match(es) left running by the last run; bets refunded");
    }
  } catch (const std::exception& e) {
    log.Error(std::string("the store failed at start: ") + e.what());
    return 1;
  }

  std::unique_ptr<server::ClusterWallet> clusterWallet;
  if (node) clusterWallet = std::make_unique<server::ClusterWallet>(*services, *node);
  server::WalletService& wallet = clusterWallet ? static_cast<server::WalletService&>(*clusterWallet) : *services;
  server::GameServer game(io, timers, config, *services, log);
  server::LobbyDesk lobby(config, game, wallet, timers, log, std::random_device{}(), &heldResults);
  server::MatchDesk* desk = &lobby;
  std::unique_ptr<server::SharedQueue> sharedQueue;
  std::unique_ptr<server::Relay> relay;
  if (node) {
    sharedQueue = std::make_unique<server::SharedQueue>(*node, lobby.Matchmaker(), timers, config.robotWait);
    lobby.Matchmaker().UseQueue(sharedQueue.get());
    relay = std::make_unique<server::Relay>(*node, game, lobby, *sharedQueue, *clusterWallet, config.rooms, log);
    desk = relay.get();
    game.SetRemoteUsers(relay.get());
  }
  game.SetMatchDesk(desk);
  std::unique_ptr<server::HttpSocialVerifier> verifier;
  if (!config.socialVerifierUrl.empty()) {
    const auto url = server::ParseVerifierUrl(config.socialVerifierUrl);
    if (!url) {
      log.Error("socialVerifierUrl must be an http://host[:port]/path address");
      return 2;
    }
    verifier = std::make_unique<server::HttpSocialVerifier>(io, *url);
  }
  if (line.trustSocial) {
    log.Warning("*** --trust-social: social sign-ins are accepted WITHOUT checking their access token. "
                "For development only. ***");
  } else if (!verifier) {
    log.Info("no socialVerifierUrl configured: social sign-ins are refused");
  }
  game.SetSocialVerifier(verifier.get(), line.trustSocial);
  const std::filesystem::path policyFile = data / "policy.json";
  server::RestorePolicy(policyFile, game, config.version, std::chrono::system_clock::now(), log);
  game.OnPolicyChanged([&] { server::SavePolicy(policyFile, game, config.version, std::chrono::system_clock::now()); });
  server::AdminServer admin(config.adminPort.value_or(server::kDefaultAdminPort), adminToken,
                            server::MakeAdminApi(io, game, *services, desk),
                            [&log](const std::string& what) { log.Warning("admin request refused (bad token): " + base::Escaped(what)); });
  // Each port's error names the port and what moves it.
  try {
    game.Listen();
  } catch (const std::system_error& e) {
    log.Error("cannot listen on the game port " + std::to_string(config.port) +
              " (--port N, or \"port\" in the config, moves it; 0 takes any free port): " + e.what());
    return 1;
  } catch (const std::exception& e) {
    log.Error(std::string("cannot start the game port: ") + e.what());
    return 1;
  }
  if (!config.tlsCert.empty()) log.Info("TLS on the game port (https, wss), certificate " + config.tlsCert);
  try {
    admin.Start(config.adminPort ? server::AdminServer::IfTaken::Fail : server::AdminServer::IfTaken::AnyFreePort);
  } catch (const std::exception& e) {
    log.Error("cannot listen on the admin port " + std::to_string(config.adminPort.value_or(server::kDefaultAdminPort)) +
              " (--admin-port N, or \"adminPort\" in the config, moves it; 0 takes any free port): " + e.what());
    return 1;
  }
  if (relay) {
    relay->Start();
    // A node restarted under its id before its lease ran out: nobody voided what it left.
    clusterWallet->VoidLeftBy(node->Id(), [&log](std::size_t voided, bool) {
      if (voided > 0) log.Warning("voided " + std::to_string(voided) + " match(es) this node left running; bets refunded");
    });
  }
  // Lets `sos-server admin` find this server's admin port without being told.
  std::ofstream(data / "admin.port") << admin.Port() << "\n";
  log.Info("sos-server started: game port " + std::to_string(game.Port()) + ", admin port " +
           std::to_string(admin.Port()) + " (loopback), data " + data.string());
  // Whoever reads "listening on" finds the start lines in the log already.
  log.Flush(server::LogWriter::kFlushDeadline);
  std::cout << "listening on " << config.bind << ":" << game.Port() << std::endl;
  std::cout << "admin on 127.0.0.1:" << admin.Port() << std::endl;

  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& ec, int signal) {
    if (ec) return;
    log.Info(std::string("stopping (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ")");
    admin.Stop();
    // Void first: the disconnects that follow must not decide the matches.
    desk->VoidAll();
    game.SetMatchDesk(nullptr);
    game.SetRemoteUsers(nullptr);
    desk = nullptr;
    game.Stop();
    if (node) node->Leave();
    io.stop();
  });
  server::RunGuarded(io, log);
  game.SetMatchDesk(nullptr);
  game.SetRemoteUsers(nullptr);
  desk = nullptr;
  log.Info("sos-server stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  server::CommandLineError error;
  const auto line = server::ParseCommandLine(args, error);
  if (!line) {
    std::cerr << "sos-server: " << error.message << "\n" << server::CommandLineUsage();
    return 2;
  }
  if (line->mode == server::CommandLine::Mode::Help) {
    std::cout << server::CommandLineUsage();
    return 0;
  }
  if (line->mode == server::CommandLine::Mode::Admin) {
    const std::filesystem::path data = line->dataFolder.empty() ? server::DefaultDataFolder() : std::filesystem::path(line->dataFolder);
    std::string token;
    try {
      token = server::ReadSecret(data / "admin.token");
    } catch (const server::DataFolderError& e) {
      std::cerr << "sos-server admin: " << e.what() << " (is the server's data folder right?)\n";
      return 3;
    }
    std::uint16_t port = server::kDefaultAdminPort;
    if (line->adminPort) {
      port = *line->adminPort;
    } else if (std::ifstream saved(data / "admin.port"); saved) {
      unsigned number = 0;
      if (saved >> number && number > 0 && number <= 65535) port = static_cast<std::uint16_t>(number);
    }
    return server::RunAdminCommand(line->adminArgs, port, token);
  }
  return Serve(*line);
}
