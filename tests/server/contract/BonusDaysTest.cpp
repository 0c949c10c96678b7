// The daily bonus over several server days: the series grows on consecutive days and starts
// again after a missed one. Each day is one run of the server on the same data folder, with its
// day shifted by a whole day less a second (dayOffsetSeconds), so that nothing waits for midnight.

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ContractConfig.hpp"
#include "Scenario.hpp"
#include "ServerProcess.hpp"
#include "TempDir.hpp"

namespace server::contract {
namespace {

using namespace std::chrono_literals;

constexpr int kYesterday = 86399;  // the server day starts a second before midnight: still yesterday
constexpr int kToday = 0;
constexpr int kTomorrow = -86399;

struct Day {
  int offsetSeconds;
  // Per user (Steady, Skipper): the series day due and collected, or nothing (not signed in).
  std::optional<int> steady;
  std::optional<int> skipper;
};

TEST(BonusDays, SeriesGrowsOnConsecutiveDaysAndStartsAgainAfterAMissedOne) {
  TempDir dir;
  const std::vector<Day> days{
      {kYesterday, 1, 1},
      {kToday, 2, std::nullopt},  // the skipper misses today
      {kTomorrow, 3, 1},
  };
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE("server day " + std::to_string(i + 1));
    const nlohmann::json rules = Rules({{"serverConfig", {{"dayOffsetSeconds", days[i].offsetSeconds}}}});
    const auto config = dir.Path() / ("day" + std::to_string(i + 1) + ".json");
    WriteServerConfig(config, rules);
    ServerProcess server({.data = dir.Path() / "data", .config = config, .adminPort = 0, .extraArgs = {},
                          .logFile = dir.Path() / ("day" + std::to_string(i + 1) + ".log")});
    ASSERT_TRUE(server.WaitReady(20s)) << server.Error() << "\n" << server.Log();
    auto due = [](const std::optional<int>& day) { return day ? nlohmann::json(*day) : nlohmann::json(nullptr); };
    const nlohmann::json users = {
        {"users",
         {{{"name", "Steady"}, {"sno", "bonus-steady"}, {"day", due(days[i].steady)}},
          {{"name", "Skipper"}, {"sno", "bonus-skipper"}, {"day", due(days[i].skipper)}}}}};
    Scenario scenario("bonus.js", ScenarioEnv(server.Url(), server.AdminPort(), (dir.Path() / "data").string(), rules),
                      {users.dump()});
    scenario.Finish(30s);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(10s), std::optional<int>(0));
    if (HasFailure()) std::cout << "---- sos-server log ----\n" << server.Log();
  }
}

}  // namespace
}  // namespace server::contract
