// The server against its contract, as the game's client sees it: the official socket.io-client
// (node, tests/peers/contract) plays each scenario against a fresh `sos-server` with short
// clocks, and every check the scenario makes is a check of this test.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ContractConfig.hpp"
#include "Scenario.hpp"
#include "ServerProcess.hpp"
#include "TempDir.hpp"

namespace server::contract {
namespace {

using namespace std::chrono_literals;

struct Case {
  std::string name;
  std::string script;
  nlohmann::json rules;  // overrides of the suite's rules
  std::vector<std::string> serverArgs = {};
  bool configFile = true;  // false: the server runs on its built-in defaults (but the per-address limits)
  std::string warning = {};  // a warning the server's log must carry (said loudly at start)
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class Contract : public ::testing::TestWithParam<Case> {};

TEST_P(Contract, Scenario) {
  const Case& c = GetParam();
  TempDir dir;
  nlohmann::json rules = Rules(c.rules);
  std::optional<std::filesystem::path> config;
  if (c.configFile) {
    config = dir.Path() / "config.json";
    WriteServerConfig(*config, rules);
  } else {
    rules["adSecret"] = "";  // made by the server in its data folder
    // The defaults but for the limits per client address: every scenario's guests and sockets
    // come from 127.0.0.1.
    config = dir.Path() / "config.json";
    std::ofstream(*config) << R"({"newAccountsPerAddress": 1000000, "maxSocketsPerAddress": 1000000})" << "\n";
  }
  ServerProcess server({.data = dir.Path() / "data",
                        .config = config,
                        .adminPort = 0,
                        .extraArgs = c.serverArgs,
                        .logFile = dir.Path() / "server.log"});
  ASSERT_TRUE(server.WaitReady(20s)) << server.Error() << "\n" << server.Log();

  Scenario scenario(c.script, ScenarioEnv(server.Url(), server.AdminPort(), (dir.Path() / "data").string(), rules));
  scenario.Finish(90s);

  // The server outlives every scenario and stops cleanly on SIGTERM.
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), std::optional<int>(0)) << "sos-server did not exit 0 on SIGTERM";

  // Its log never holds a credential: not the ad secret, nor any token or signature it was sent.
  const std::string log = server.Log();
  EXPECT_NE(log.find("sos-server"), std::string::npos) << "no log at all";
  std::vector<std::string> secrets = scenario.Secrets();
  secrets.push_back(rules["adSecret"].get<std::string>());
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds a credential: " << secret;
  }
  if (!c.warning.empty()) {
    std::istringstream lines(log);
    bool warned = false;
    for (std::string line; std::getline(lines, line);)
      warned = warned || (line.find(" warning ") != std::string::npos && line.find(c.warning) != std::string::npos);
    EXPECT_TRUE(warned) << "the log does not warn about " << c.warning;
  }
  if (HasFailure()) std::cout << "---- sos-server log ----\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Server, Contract,
    ::testing::Values(
        Case{"Catalogue", "catalogue.js", nlohmann::json::object()},
        // The same with no config file at all: the defaults serve the game as it is.
        Case{"CatalogueOnDefaults", "catalogue.js", nlohmann::json::object(), {}, false},
        // Scripted players answer each "TST" at once, far faster than a person taps, under the
        // server's own request rate limit: taken moves must not count as abuse.
        Case{"FullMatch", "match.js", nlohmann::json::object()},
        Case{"Tie", "tie.js", nlohmann::json::object()},
        Case{"Robot", "robot.js", nlohmann::json::object()},
        // The house emptied, with no wait for a robot at all: no storm of escrows.
        Case{"EmptyHouse", "emptyhouse.js", {{"robotWaitSeconds", 0}}, {}, true, "the house cannot cover"},
        Case{"Leave", "leave.js", nlohmann::json::object()},
        Case{"OneSeat", "queue.js", nlohmann::json::object()},
        Case{"UnpaidBet", "escrow.js", nlohmann::json::object()},
        Case{"Disconnect", "disconnect.js", nlohmann::json::object()},
        // Turns run out one after the other: short ones.
        Case{"TimeOut", "timeout.js", {{"turnSeconds", 0.6}}},
        // New guests cannot cover the two big rooms; no robot comes to the queue meanwhile.
        Case{"OutOfCoins", "ouc.js", {{"startCoins", 300}, {"robotWaitSeconds", 30}}},
        // A match runs through the whole window: its turns must not run out meanwhile.
        Case{"Maintenance", "maintenance.js", {{"turnSeconds", 30}}},
        Case{"Admin", "admin.js", nlohmann::json::object()},
        // Private tables, a rematch, and a seat kept a few seconds for a dropped player.
        Case{"Friends", "friends.js", {{"serverConfig", {{"rejoinSeconds", 3}}}}},
        // Social sign-in as a development server allows it, with no token verifier.
        Case{"TrustedSocial", "social.js", nlohmann::json::object(), {"--trust-social"}, true, "--trust-social"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace server::contract
