// sos-server: the game server of SOS Quorvel. `sos-server [flags]` serves the game on one port
// (HTTP "/" and Socket.IO) and the admin requests on a loopback port; `sos-server admin ...`
// talks to a running server. See the README for the flags and the config file.

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <nlohmann/json.hpp>

#include "server/admin/AdminApi.hpp"
#include "server/admin/AdminClient.hpp"
#include "server/admin/AdminServer.hpp"
#include "server/core/CommandLine.hpp"
#include "server/core/DataFolder.hpp"
#include "server/core/GameServer.hpp"
#include "server/core/ServerConfig.hpp"
#include "server/core/ServerLog.hpp"
#include "server/match/AsioTimers.hpp"

namespace {

using Json = nlohmann::ordered_json;

// Until the store is wired: every account request finds nothing.
class NoAccounts final : public server::AccountService {
 public:
  explicit NoAccounts(boost::asio::io_context& io) : io_(io) {}
  template <class T>
  void Later(std::function<void(T)> done, T value) {
    boost::asio::post(io_, [done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); });
  }
  void SignIn(const server::SignInDetails&, std::function<void(std::optional<server::SignedIn>)> done) override {
    Later<std::optional<server::SignedIn>>(std::move(done), std::nullopt);
  }
  void Balance(const std::string&, std::function<void(std::optional<std::int64_t>)> done) override {
    Later<std::optional<std::int64_t>>(std::move(done), std::nullopt);
  }
  void Leaderboard(const std::string&, std::function<void(std::optional<Json>)> done) override {
    Later<std::optional<Json>>(std::move(done), std::nullopt);
  }
  void Profile(const std::string&, std::function<void(std::optional<Json>)> done) override {
    Later<std::optional<Json>>(std::move(done), std::nullopt);
  }
  void Video(const std::string&, std::function<void(std::optional<Json>)> done) override {
    Later<std::optional<Json>>(std::move(done), std::nullopt);
  }
  void ClaimBonus(const std::string&, std::function<void(std::optional<server::BonusPaid>)> done) override {
    Later<std::optional<server::BonusPaid>>(std::move(done), std::nullopt);
  }
  server::AdCallbackAnswer AdCallback(const std::string&, const std::string&, const std::string&) override {
    server::AdCallbackAnswer answer;
    answer.status = 503;
    answer.body = "unavailable";
    return answer;
  }
  void Grant(const std::string&, std::int64_t, const std::string&, const std::string&, std::function<void(Json)> done) override {
    Later<Json>(std::move(done), Json{{"ok", false}, {"error", "no store"}});
  }
  void ShowUser(const std::string&, std::function<void(Json)> done) override {
    Later<Json>(std::move(done), Json{{"ok", false}, {"error", "no store"}});
  }
  void CheckLedger(std::function<void(Json)> done) override {
    Later<Json>(std::move(done), Json{{"ok", false}, {"error", "no store"}});
  }
  std::size_t QueueLength() const override { return 0; }

 private:
  boost::asio::io_context& io_;
};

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
  if (line.printConfig) {
    std::cout << server::ServerConfigJson(config).dump(2) << std::endl;
    return 0;
  }

  const std::filesystem::path data = line.dataFolder.empty() ? server::DefaultDataFolder() : std::filesystem::path(line.dataFolder);
  std::string adminToken;
  try {
    server::EnsureDataFolder(data);
    adminToken = server::ReadOrCreateSecret(data / "admin.token");
    if (config.adSecret.empty()) config.adSecret = server::ReadOrCreateSecret(data / "ad.secret");
  } catch (const server::DataFolderError& e) {
    log.Error(e.what());
    return 1;
  }

  boost::asio::io_context io;
  server::AsioTimers timers(io);
  NoAccounts accounts(io);
  server::GameServer game(io, timers, config, accounts, log);
  server::MatchDesk* desk = nullptr;
  game.SetMatchDesk(desk);
  if (line.trustSocial) {
    log.Warning("*** --trust-social: social sign-ins are accepted WITHOUT checking their access token. "
                "For development only. ***");
  }
  game.SetSocialVerifier(nullptr, line.trustSocial);
  server::AdminServer admin(config.adminPort, adminToken, server::MakeAdminApi(io, game, accounts, desk));
  try {
    game.Listen();
    admin.Start();
  } catch (const std::exception& e) {
    log.Error(std::string("cannot listen: ") + e.what());
    return 1;
  }
  log.Info("sos-server started: game port " + std::to_string(game.Port()) + ", admin port " +
           std::to_string(admin.Port()) + " (loopback), data " + data.string());
  std::cout << "listening on " << config.bind << ":" << game.Port() << std::endl;
  std::cout << "admin on 127.0.0.1:" << admin.Port() << std::endl;

  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& ec, int signal) {
    if (ec) return;
    log.Info(std::string("stopping (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ")");
    admin.Stop();
    game.Stop();
    if (desk) desk->VoidAll();
    io.stop();
  });
  io.run();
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
    return server::RunAdminCommand(line->adminArgs, line->adminPort.value_or(3051), token);
  }
  return Serve(*line);
}
