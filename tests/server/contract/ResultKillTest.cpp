// The server killed (kill -9) at the instant a winner reads "RST": after the restart the winner's
// ledger shows the win it was told of. Once with the store working (the result was committed
// before "RST"), once during a store outage (another process holds the database's write lock: the
// result was held in the settlement outbox before "RST", and the restart pays it).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <string>

#include "ContractConfig.hpp"
#include "Scenario.hpp"
#include "ServerProcess.hpp"
#include "TempDir.hpp"

namespace server::contract {
namespace {

using namespace std::chrono_literals;

// outage picks the path: false lets the server commit the result as usual, true takes the
// database's write lock before the winning move is released.
struct Kill {
  std::string name;
  bool outage;
};

// gtest finds this by argument-dependent lookup and prints the case's name, not the raw bytes of
// the struct, when a case fails.
std::ostream& operator<<(std::ostream& out, const Kill& k) { return out << k.name; }

class ResultKill : public ::testing::TestWithParam<Kill> {};

TEST_P(ResultKill, TheWinReadInRstSurvivesAKillAtThatInstant) {
  const Kill& kill = GetParam();
  TempDir dir;
  const auto data = dir.Path() / "data";
  const auto config = dir.Path() / "config.json";
  const nlohmann::json rules = Rules({{"turnSeconds", 30}, {"leadInSeconds", 0.2}});
  WriteServerConfig(config, rules);

  nlohmann::json told;
  // Stays null in the StoreWorking case, which is how the code after the block knows whether there
  // is a lock to give back.
  sqlite3* lock = nullptr;
  {
    ServerProcess server({.data = data, .config = config, .adminPort = 0, .extraArgs = {}, .logFile = dir.Path() / "first.log"});
    ASSERT_TRUE(server.WaitReady(20s)) << server.Error();
    Scenario play("rstkill.js", ScenarioEnv(server.Url(), server.AdminPort(), data.string(), rules),
                  kill.outage ? std::vector<std::string>{"win", "hold"} : std::vector<std::string>{"win"});
    if (kill.outage) {
      ASSERT_TRUE(play.ReadUntil([](const nlohmann::json& r) { return r.contains("moved"); }, 30s));
      ASSERT_EQ(sqlite3_open((data / "sos.db").c_str(), &lock), SQLITE_OK);
      sqlite3_busy_timeout(lock, 10000);  // the server may be writing just then
      // An exclusive transaction keeps every other connection from writing until the ROLLBACK
      // below. The script has reported a move and waits with its input open, so the lock is in
      // place before the match can end. Closing the input lets it play on to the win.
      ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(lock);
      play.CloseInput();
    }
    const auto rst = play.ReadUntil([](const nlohmann::json& r) { return r.contains("rst"); }, 30s);
    // The kill comes before the check of rst, so that nothing runs between reading the report and
    // the signal. An assertion or a parse here would give the server time to finish work that this
    // test wants cut off.
    server.Signal(SIGKILL);
    ASSERT_TRUE(rst) << "no \"RST\" reached the winner";
    told = (*rst)["rst"];
    // Wait gives no value for death by a signal, but also none on timeout. An exit code here would
    // mean that the server ended by itself before the kill.
    EXPECT_EQ(server.Wait(5s), std::nullopt) << "the server was meant to die by the signal";
    play.Finish(20s);
    if (HasFailure()) std::cout << "---- first run's log ----\n" << server.Log();
  }
  // The lock has to go before the restart, since the new server must write the held result to the
  // same database.
  if (lock) {
    ASSERT_EQ(sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(lock);
  }
  EXPECT_EQ(told["wincoins"], 180);

  ServerProcess restarted({.data = data, .config = config, .adminPort = 0, .extraArgs = {}, .logFile = dir.Path() / "restarted.log"});
  ASSERT_TRUE(restarted.WaitReady(20s)) << restarted.Error();
  auto admin = [&](std::vector<std::string> args) {
    std::vector<std::string> argv{ServerProgram(), "admin", "--data", data.string(), "--admin-port",
                                  std::to_string(restarted.AdminPort())};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd(argv, 20s);
  };
  const auto [code, shown] = admin({"user", told["winner"].get<std::string>()});
  ASSERT_EQ(code, 0) << shown;
  const nlohmann::json winner = nlohmann::json::parse(shown);
  const std::int64_t start = rules["startCoins"];
  // The 100 staked is gone and the 180 won has been added, so the winner ends 80 above startCoins.
  // A lost result would show 100 below it, and one paid twice 260 above.
  EXPECT_EQ(winner["user"]["coins"], start - 100 + 180) << shown;
  EXPECT_EQ(winner["user"]["wins"], 1);
  bool winRow = false;
  for (const auto& row : winner["recentLedger"]) winRow = winRow || (row["reason"] == "win" && row["delta"] == 180);
  EXPECT_TRUE(winRow) << "the winner's ledger shows the win:\n" << shown;
  const auto [checked, report] = admin({"check"});
  EXPECT_EQ(checked, 0) << report;
  EXPECT_FALSE(std::filesystem::exists(data / "settlements.outbox")) << "the outbox is emptied once applied";
  restarted.Signal(SIGTERM);
  EXPECT_EQ(restarted.Wait(10s), std::optional<int>(0));
  if (HasFailure()) std::cout << "---- restarted log ----\n" << restarted.Log();
}

INSTANTIATE_TEST_SUITE_P(Server, ResultKill,
                         ::testing::Values(Kill{"StoreWorking", false}, Kill{"StoreOutage", true}),
                         [](const ::testing::TestParamInfo<Kill>& info) { return info.param.name; });

}  // namespace
}  // namespace server::contract
