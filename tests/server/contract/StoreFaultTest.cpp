// The store kept from writing while the server runs (another process holds the database's write
// lock, as a stuck disk would): what needs the store is refused, the rest is served at once, the
// log says so once, and the server is whole again when the lock goes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

#include "ContractConfig.hpp"
#include "Scenario.hpp"
#include "ServerProcess.hpp"
#include "TempDir.hpp"

namespace server::contract {
namespace {

using namespace std::chrono_literals;

// The log's lines holding `part`, each also shown on the test's output.
std::size_t LinesWith(const std::string& log, const std::string& part) {
  std::istringstream in(log);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) == std::string::npos) continue;
    std::cout << "server log: " << line << "\n";
    ++n;
  }
  return n;
}

TEST(StoreFault, AnOutageRefusesWhatNeedsTheStoreServesTheRestAndIsLoggedOnce) {
  TempDir dir;
  const auto data = dir.Path() / "data";
  const auto config = dir.Path() / "config.json";
  const nlohmann::json rules = Rules();
  WriteServerConfig(config, rules);
  ServerProcess server({.data = data, .config = config, .adminPort = 0, .extraArgs = {}, .logFile = dir.Path() / "server.log"});
  ASSERT_TRUE(server.WaitReady(20s)) << server.Error();
  const nlohmann::json env = ScenarioEnv(server.Url(), server.AdminPort(), data.string(), rules);

  sqlite3* lock = nullptr;
  ASSERT_EQ(sqlite3_open((data / "sos.db").c_str(), &lock), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(lock);
  {
    Scenario during("storefault.js", env, {"during"});
    EXPECT_TRUE(during.Finish(40s));
  }
  const auto metrics = [&] {
    return RunToEnd({ServerProgram(), "admin", "--data", data.string(), "--admin-port", std::to_string(server.AdminPort()),
                     "metrics"},
                    20s)
        .second;
  };
  EXPECT_NE(metrics().find("sos_store_available 0\n"), std::string::npos);
  ASSERT_EQ(sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(lock);
  {
    Scenario after("storefault.js", env, {"after"});
    EXPECT_TRUE(after.Finish(20s));
  }
  const auto [code, report] = RunToEnd(
      {ServerProgram(), "admin", "--data", data.string(), "--admin-port", std::to_string(server.AdminPort()), "check"}, 20s);
  EXPECT_EQ(code, 0) << "sos-server admin check:\n" << report;
  EXPECT_NE(metrics().find("sos_store_available 1\n"), std::string::npos);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(10s), std::optional<int>(0));

  const std::string log = server.Log();
  EXPECT_EQ(LinesWith(log, "store unavailable"), 1u) << log;
  EXPECT_EQ(LinesWith(log, "store working again"), 1u) << log;
}

}  // namespace
}  // namespace server::contract
