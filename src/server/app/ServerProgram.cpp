/*
 * Builds one server node, runs it on a single io_context and takes it down on a signal. Serve
 * walks a fixed list of start-up steps, and each fills members that later ones dereference, so
 * their order matters: the secrets before the services, the store before its worker, the session
 * layer before the lobby. A step that ends the start hands back an exit code through its Status.
 * After that the event loop drives everything, and desk_ points at the match desk in charge: the
 * lobby on a lone node, the relay in a cluster. Stopping voids matches first, then unhooks the
 * desk, then closes the rest.
 */
#include "server/app/ServerProgram.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <system_error>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <nlohmann/json.hpp>

#include "base/Escaped.hpp"
#include "server/admin/AdminApi.hpp"
#include "server/admin/AdminServer.hpp"
#include "server/app/LobbyDesk.hpp"
#include "server/cluster/ClusterNode.hpp"
#include "server/cluster/ClusterWallet.hpp"
#include "server/cluster/Relay.hpp"
#include "server/cluster/SharedQueue.hpp"
#include "server/core/DataFolder.hpp"
#include "server/core/GameServer.hpp"
#include "server/core/GuardedRun.hpp"
#include "server/core/HttpSocialVerifier.hpp"
#include "server/core/LogWriter.hpp"
#include "server/core/PolicyFile.hpp"
#include "server/match/AsioTimers.hpp"
#include "server/match/Lobby.hpp"
#include "server/store/SettlementOutbox.hpp"
#include "server/store/StoreFactory.hpp"
#include "server/store/StoreWorker.hpp"
#include "server/wiring/StoreServices.hpp"

namespace server {

using Json = nlohmann::ordered_json;

// Only a reference to the command line is kept, and LoadConfig and BuildParts read it later, so
// the caller's object must outlive Serve.
ServerProgram::ServerProgram(const CommandLine& line) : line_(line) { log_.SetDebug(line.verbose); }

// Defaulted here because the header only forward-declares the parts, and unique_ptr needs the
// complete types to delete them. Members go in reverse order of declaration: admin_ first, and io_
// only after the timers, worker and sessions that refer to it.
ServerProgram::~ServerProgram() = default;

int ServerProgram::Serve() {
  for (Step (ServerProgram::*step)() :
       {&ServerProgram::LoadConfig, &ServerProgram::OpenDataFolder, &ServerProgram::OpenStore,
        &ServerProgram::JoinCluster, &ServerProgram::ReplayOutboxAndVoidLeftovers, &ServerProgram::BuildParts,
        &ServerProgram::StartListeners}) {
    // An ended step is not always an error: after printing the config, LoadConfig takes this way
    // out with code 0.
    if (Step done = (this->*step)(); !done) return done.error().code;
  }
  StartCluster();
  Announce();
  Run();
  return 0;
}

ServerProgram::Step ServerProgram::LoadConfig() {
  try {
    if (!line_.configFile.empty()) config_ = LoadServerConfig(line_.configFile);
  } catch (const ConfigError& e) {
    std::cerr << "sos-server: " << e.what() << "\n";
    return base::Fail(Exit{2});
  }
  // The command line wins over the file. The ports are optionals, so an explicit 0 counts as
  // given; for the strings below, empty means not given, so an option can replace a file setting
  // but not blank it.
  if (line_.port) config_.port = *line_.port;
  if (line_.adminPort) config_.adminPort = *line_.adminPort;
  if (!line_.store.empty()) config_.store = line_.store;
  if (!line_.redis.empty()) config_.redis = line_.redis;
  if (!line_.nodeId.empty()) config_.nodeId = line_.nodeId;
  if (!line_.web.empty()) config_.web = line_.web;
  if (!line_.tlsCert.empty()) config_.tlsCert = line_.tlsCert;
  if (!line_.tlsKey.empty()) config_.tlsKey = line_.tlsKey;
  // Checked after the merge, so a certificate from the file and a key from the command line make a
  // valid pair. Having neither is fine too and means no TLS.
  if (config_.tlsCert.empty() != config_.tlsKey.empty()) {
    std::cerr
        << "sos-server: TLS needs both a certificate (--tls-cert, \"tlsCert\") and its key (--tls-key, \"tlsKey\")\n";
    return base::Fail(Exit{2});
  }
  data_ = line_.dataFolder.empty() ? DefaultDataFolder() : std::filesystem::path(line_.dataFolder);
  if (line_.printConfig) {
    Json printed = ServerConfigJson(config_);
    // Where the secret comes from, never its value.
    if (config_.adSecret.empty()) printed["adSecret"] = "(from " + (data_ / "ad.secret").string() + ")";
    std::cout << printed.dump(2) << std::endl;
    return base::Fail(Exit{0});
  }
  return std::monostate{};
}

ServerProgram::Step ServerProgram::OpenDataFolder() {
  try {
    EnsureDataFolder(data_);
    adminToken_ = ReadOrCreateSecret(data_ / "admin.token");
    // A configured secret wins. Otherwise the one kept in the data folder goes into config_, where
    // ReplayOutboxAndVoidLeftovers picks it up for StoreServices.
    if (config_.adSecret.empty()) config_.adSecret = ReadOrCreateSecret(data_ / "ad.secret");
  } catch (const DataFolderError& e) {
    log_.Error(e.what());
    return base::Fail(Exit{1});
  }
  return std::monostate{};
}

ServerProgram::Step ServerProgram::OpenStore() {
  // A cluster node's id: its matches carry it in the store, and its lease in Redis.
  nodeId_ = config_.nodeId;
  // A lone server without a configured id keeps an empty one. A generated id is new at each start,
  // so matches left under the previous one are not found again by it; a configured nodeId keeps
  // that link.
  if (!config_.redis.empty() && nodeId_.empty()) {
    std::random_device random;
    nodeId_ = "n" + std::to_string(random()) + std::to_string(random());
  }
  StoreSettings settings;
  settings.node = nodeId_;
  settings.startCoins = config_.startCoins;
  settings.bonusAmounts = config_.bonusAmounts;
  settings.dayOffset = config_.dayOffset;
  settings.videosPerWindow = config_.videosPerWindow;
  settings.videoWindow = config_.videoWindow;
  settings.videoCoins = config_.videoCoins;
  const std::string storeName =
      config_.store.empty() ? "SQLite " + (data_ / "sos.db").string() : "PostgreSQL " + MaskStoreUrl(config_.store);
  try {
    // The qualifier is needed: inside this member, a plain OpenStore would name the member itself
    // and hide the free function.
    store_ = server::OpenStore(config_.store, data_, settings);
  } catch (const std::exception& e) {
    log_.Error("cannot open the store (" + storeName + "): " + e.what());
    return base::Fail(Exit{1});
  }
  log_.Info("store: " + storeName);

  io_ = std::make_unique<boost::asio::io_context>();
  timers_ = std::make_unique<AsioTimers>(*io_);
  // The store moves into the worker and store_ is null from here on; later steps reach the
  // database through worker_ or services_.
  worker_ = std::make_unique<StoreWorker>(std::move(store_), *io_);
  worker_->SetReadLimit(config_.storeReadQueue);
  // The log level hangs on how the text begins, and whatever matches neither prefix is logged as
  // an error. Rewording those messages in the worker changes their level here without any compile
  // error.
  worker_->SetLog([this](std::string_view text) {
    // The worker reports an outage's start and its end, once each, and a full read queue at most
    // once per interval.
    if (text.starts_with("store working again")) {
      log_.Info(text);
    } else if (text.starts_with("store busy")) {
      log_.Warning(text);
    } else {
      log_.Error(text);
    }
  });
  return std::monostate{};
}

ServerProgram::Step ServerProgram::JoinCluster() {
  // A cluster node: the shared Redis answers before anything else starts.
  if (config_.redis.empty()) return std::monostate{};
  const auto address = ParseRedisAddress(config_.redis);
  if (!address) {
    log_.Error("redis must be a redis://[[user]:password@]host[:port][/db] address");
    return base::Fail(Exit{2});
  }
  node_ = std::make_unique<ClusterNode>(*io_, *timers_, *address, nodeId_,
                                        config_.bind + ":" + std::to_string(config_.port), log_);
  // Join uses blocking Redis calls, so it works before the event loop runs. It only takes the
  // lease; renewing it is the work of ClusterNode's Beat, whose timer needs the running loop.
  if (const auto joined = node_->Join(); !joined) {
    log_.Error("cannot join the cluster at " + MaskRedisUrl(config_.redis) + ": " + joined.error());
    return base::Fail(Exit{1});
  }
  log_.Info("cluster node " + nodeId_ + " on " + MaskRedisUrl(config_.redis));
  return std::monostate{};
}

ServerProgram::Step ServerProgram::ReplayOutboxAndVoidLeftovers() {
  // Results announced during a store outage of an earlier run: paid before anything is voided.
  heldResults_ = std::make_unique<SettlementOutbox>(data_ / "settlements.outbox");
  try {
    services_ = std::make_unique<StoreServices>(*worker_, config_.adSecret);
    services_->Cache().Configure(AccountCacheSettings{config_.leaderboardCache, config_.accountCache});
    SettlementOutbox& held = *heldResults_;
    const auto replayed = worker_->Call<SettlementOutbox::Replayed>([&held](Store& db) { return held.Replay(db); });
    // Refused results count too: with one refused and nothing else, this logs 0 paid and 0 already
    // closed, and the warning below explains why.
    if (replayed.applied + replayed.alreadyClosed + replayed.refused > 0) {
      log_.Info("settlement outbox: " + std::to_string(replayed.applied) + " result(s) of the last run paid, " +
                std::to_string(replayed.alreadyClosed) + " already closed");
    }
    // Each entry is a user and a match parted by the first space: "u17 m4" gives user u17 and
    // match m4.
    for (const std::string& lost : replayed.voidedFirst) {
      log_.Warning("settlement outbox: the win of user " + lost.substr(0, lost.find(' ')) + " in match " +
                   lost.substr(lost.find(' ') + 1) +
                   " was voided before it could be paid (bets refunded); make it good with sos-server admin grant");
    }
    if (replayed.refused > 0) {
      log_.Warning("settlement outbox: " + std::to_string(replayed.refused) +
                   " result(s) refused by the store (unknown match)");
    }
    // Only this node's own (a cluster's other nodes void the matches of a node that died).
    const std::vector<std::string> voided = services_->VoidLeftoverMatches();
    if (!voided.empty()) {
      log_.Warning("voided " + std::to_string(voided.size()) +
                   " match(es) left running by the last run; bets refunded");
    }
  } catch (const std::exception& e) {
    log_.Error(std::string("the store failed at start: ") + e.what());
    return base::Fail(Exit{1});
  }
  return std::monostate{};
}

ServerProgram::Step ServerProgram::BuildParts() {
  if (node_) clusterWallet_ = std::make_unique<ClusterWallet>(*services_, *node_);
  // The cast gives both branches a common type; without it the conditional would not compile, as
  // the two wallets are different classes. Only the lobby and relay get the cluster wallet, while
  // the sessions use services_ directly.
  WalletService& wallet = clusterWallet_ ? static_cast<WalletService&>(*clusterWallet_) : *services_;
  game_ = std::make_unique<GameServer>(*io_, *timers_, config_, *services_, log_);
  lobby_ =
      std::make_unique<LobbyDesk>(config_, *game_, wallet, *timers_, log_, std::random_device{}(), heldResults_.get());
  desk_ = lobby_.get();
  if (node_) {
    // The queue needs the matchmaker and the matchmaker needs the queue, so the lobby is built
    // first and UseQueue closes the circle afterwards. The relay then takes over as desk_, which
    // is why the desk is handed to game_ only after this block.
    sharedQueue_ = std::make_unique<SharedQueue>(*node_, lobby_->Matchmaker(), *timers_, config_.robotWait);
    lobby_->Matchmaker().UseQueue(sharedQueue_.get());
    relay_ = std::make_unique<Relay>(*node_, *game_, *lobby_, lobby_->Matchmaker(), *sharedQueue_, *clusterWallet_,
                                     config_.rooms, log_);
    desk_ = relay_.get();
    game_->SetRemoteUsers(relay_.get());
  }
  game_->SetMatchDesk(desk_);
  if (!config_.socialVerifierUrl.empty()) {
    const auto url = ParseVerifierUrl(config_.socialVerifierUrl);
    if (!url) {
      log_.Error("socialVerifierUrl must be an http://host[:port]/path address");
      return base::Fail(Exit{2});
    }
    verifier_ = std::make_unique<HttpSocialVerifier>(*io_, *url);
  }
  if (line_.trustSocial) {
    log_.Warning(
        "*** --trust-social: social sign-ins are accepted WITHOUT checking their access token. "
        "For development only. ***");
  } else if (!verifier_) {
    log_.Info("no socialVerifierUrl configured: social sign-ins are refused");
  }
  game_->SetSocialVerifier(verifier_.get(), line_.trustSocial);
  const std::filesystem::path policyFile = data_ / "policy.json";
  // Restored before the save hook is set, so the restore itself does not write the file back. The
  // hook copies the path because it outlives this function.
  RestorePolicy(policyFile, *game_, config_.version, std::chrono::system_clock::now(), log_);
  game_->OnPolicyChanged(
      [this, policyFile] { SavePolicy(policyFile, *game_, config_.version, std::chrono::system_clock::now()); });
  admin_ = std::make_unique<AdminServer>(
      config_.adminPort.value_or(kDefaultAdminPort), adminToken_, MakeAdminApi(*io_, *game_, *services_, desk_),
      [this](const std::string& what) { log_.Warning("admin request refused (bad token): " + base::Escaped(what)); });
  return std::monostate{};
}

ServerProgram::Step ServerProgram::StartListeners() {
  // Each port's error names the port and what moves it.
  try {
    // Listening starts only now that the desk, verifier and policy are in place. The system_error
    // handler must come before the one for std::exception, its base, which would otherwise catch
    // both.
    game_->Listen();
  } catch (const std::system_error& e) {
    log_.Error("cannot listen on the game port " + std::to_string(config_.port) +
               " (--port N, or \"port\" in the config, moves it; 0 takes any free port): " + e.what());
    return base::Fail(Exit{1});
  } catch (const std::exception& e) {
    log_.Error(std::string("cannot start the game port: ") + e.what());
    return base::Fail(Exit{1});
  }
  if (!config_.tlsCert.empty()) log_.Info("TLS on the game port (https, wss), certificate " + config_.tlsCert);
  try {
    // A port the operator chose must be free or the start fails. The default may give way to any
    // free port, since Announce writes the real one to admin.port.
    admin_->Start(config_.adminPort ? AdminServer::IfTaken::Fail : AdminServer::IfTaken::AnyFreePort);
  } catch (const std::exception& e) {
    log_.Error("cannot listen on the admin port " + std::to_string(config_.adminPort.value_or(kDefaultAdminPort)) +
               " (--admin-port N, or \"adminPort\" in the config, moves it; 0 takes any free port): " + e.what());
    return base::Fail(Exit{1});
  }
  return std::monostate{};
}

void ServerProgram::StartCluster() {
  if (!relay_) return;
  relay_->Start();
  // A node restarted under its id before its lease ran out: nobody voided what it left.
  clusterWallet_->VoidLeftBy(node_->Id(), [this](std::size_t voided, bool) {
    if (voided > 0)
      log_.Warning("voided " + std::to_string(voided) + " match(es) this node left running; bets refunded");
  });
}

void ServerProgram::Announce() {
  // Lets `sos-server admin` find this server's admin port without being told. Without it the
  // command tries the usual port, so the server goes on; the operator is told which file failed.
  const std::filesystem::path portFile = data_ / "admin.port";
  std::ofstream out(portFile);
  out << admin_->Port() << "\n";
  // Closed before the check because the text is buffered: a full disk may show only when it is
  // flushed.
  out.close();
  if (!out) {
    log_.Error("cannot write " + portFile.string() + ": " + std::strerror(errno) +
               " (sos-server admin needs --admin-port " + std::to_string(admin_->Port()) + " to find this server)");
  }
  log_.Info("sos-server started: game port " + std::to_string(game_->Port()) + ", admin port " +
            std::to_string(admin_->Port()) + " (loopback), data " + data_.string());
  // Whoever reads "listening on" finds the start lines in the log already.
  log_.Flush(LogWriter::kFlushDeadline);
  std::cout << "listening on " << config_.bind << ":" << game_->Port() << std::endl;
  std::cout << "admin on 127.0.0.1:" << admin_->Port() << std::endl;
}

void ServerProgram::Run() {
  boost::asio::signal_set signals(*io_, SIGINT, SIGTERM);
  // One wait is armed, so Stop runs at most once. The signal set is a local and must live until
  // RunGuarded returns; the error code is set when the wait is cancelled.
  signals.async_wait([this](const boost::system::error_code& ec, int signal) {
    if (!ec) Stop(signal);
  });
  RunGuarded(*io_, log_);
  // Repeats what Stop did, for a loop that ended without it. The relay and lobby are destroyed
  // before game_, which must not keep pointers to them.
  DetachDesk();
  log_.Info("sos-server stopped");
}

void ServerProgram::Stop(int signal) {
  log_.Info(std::string("stopping (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ")");
  admin_->Stop();
  // Void first: the disconnects that follow must not decide the matches.
  desk_->VoidAll();
  DetachDesk();
  // Closed with no desk attached, so the disconnects reach no match.
  game_->Stop();
  // Gives up the lease only after the matches are voided, because a registered node without a
  // lease counts as dead and the others start clearing up after it.
  if (node_) node_->Leave();
  io_->stop();
}

void ServerProgram::DetachDesk() {
  game_->SetMatchDesk(nullptr);
  game_->SetRemoteUsers(nullptr);
  desk_ = nullptr;
}

}  // namespace server
