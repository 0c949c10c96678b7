// Stopping the server in the middle of live matches loses no coin. After kill -9 the restarted
// server answers again at once, voids the matches left running, refunds their escrow, and its
// ledger checks out; SIGTERM and SIGINT do the same on the way down and exit 0. Two hundred
// matches under way are all voided and refunded at the restart.

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <string>

#include "ContractConfig.hpp"
#include "Scenario.hpp"
#include "ServerProcess.hpp"
#include "TempDir.hpp"

namespace server::contract {
namespace {

using namespace std::chrono_literals;

struct Stop {
  std::string name;
  int signal;
  std::string setup = "setup";    // the phase of crash.js that gets matches going
  std::string verify = "verify";  // the phase that checks the balances afterwards
};

std::ostream& operator<<(std::ostream& out, const Stop& s) { return out << s.name; }

class Crash : public ::testing::TestWithParam<Stop> {};

TEST_P(Crash, DuringLiveMatchesLosesNoCoin) {
  const Stop& stop = GetParam();
  TempDir dir;
  const auto data = dir.Path() / "data";
  const auto config = dir.Path() / "config.json";
  // Clocks long enough that nothing ends on its own while the server is being killed.
  const nlohmann::json rules = Rules({{"turnSeconds", 30}, {"leadInSeconds", 0.2}, {"robotWaitSeconds", 0.3}});
  WriteServerConfig(config, rules);

  nlohmann::json users;
  {
    ServerProcess server({.data = data, .config = config, .adminPort = 0, .extraArgs = {}, .logFile = dir.Path() / "first.log"});
    ASSERT_TRUE(server.WaitReady(20s)) << server.Error();
    Scenario setup("crash.js", ScenarioEnv(server.Url(), server.AdminPort(), data.string(), rules), {stop.setup});
    const auto ready = setup.ReadUntil([](const nlohmann::json& r) { return r.contains("ready"); }, 60s);
    ASSERT_TRUE(ready) << "the matches did not get under way";
    users = stop.verify == "pairs" ? (*ready)["ready"] : (*ready)["ready"]["users"];
    server.Signal(stop.signal);
    if (stop.signal == SIGKILL)
      EXPECT_EQ(server.Wait(5s), std::nullopt) << "the server was meant to die by the signal";
    else
      EXPECT_EQ(server.Wait(10s), std::optional<int>(0)) << "sos-server did not exit 0 on " << stop.name;
    setup.CloseInput();
    setup.Finish(20s);
  }

  ServerProcess restarted({.data = data, .config = config, .adminPort = 0, .extraArgs = {}, .logFile = dir.Path() / "restarted.log"});
  ASSERT_TRUE(restarted.WaitReady(20s)) << restarted.Error();
  std::cout << "restart after " << stop.name << ": listening after " << restarted.StartTime().count() << " ms\n";
  ::testing::Test::RecordProperty("restart_ms", static_cast<int>(restarted.StartTime().count()));

  const auto [code, out] = RunToEnd({ServerProgram(), "admin", "--data", data.string(), "--admin-port",
                                     std::to_string(restarted.AdminPort()), "check"},
                                    20s);
  EXPECT_EQ(code, 0) << "sos-server admin check:\n" << out;

  Scenario verify("crash.js", ScenarioEnv(restarted.Url(), restarted.AdminPort(), data.string(), rules),
                  {stop.verify, users.dump()});
  verify.Finish(60s);

  const auto [after, report] = RunToEnd({ServerProgram(), "admin", "--data", data.string(), "--admin-port",
                                         std::to_string(restarted.AdminPort()), "check"},
                                        20s);
  EXPECT_EQ(after, 0) << "sos-server admin check after new play:\n" << report;
  restarted.Signal(SIGTERM);
  EXPECT_EQ(restarted.Wait(10s), std::optional<int>(0));
  if (HasFailure()) std::cout << "---- sos-server log ----\n" << restarted.Log();
}

INSTANTIATE_TEST_SUITE_P(Server, Crash,
                         ::testing::Values(Stop{"Kill9", SIGKILL}, Stop{"Sigterm", SIGTERM}, Stop{"Sigint", SIGINT},
                                           // Killed while matches end and are being paid out.
                                           Stop{"Kill9WhileSettling", SIGKILL, "settling", "pairs"},
                                           // Killed with 200 matches under way.
                                           Stop{"Kill9With200Matches", SIGKILL, "crowd", "refunded"}),
                         [](const ::testing::TestParamInfo<Stop>& info) { return info.param.name; });

}  // namespace
}  // namespace server::contract
