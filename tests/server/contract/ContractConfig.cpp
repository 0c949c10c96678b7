#include "ContractConfig.hpp"

#include <cmath>
#include <fstream>

namespace server::contract {

nlohmann::json Rules(const nlohmann::json& overrides) {
  nlohmann::json rules = {
      {"bets", {100, 500, 1000}},
      {"startCoins", 5000},
      {"rake", 0.1},
      {"turnSeconds", 2},
      {"leadInSeconds", 0.5},
      {"robotWaitSeconds", 0.5},
      {"robotPauseMinSeconds", 0.05},
      {"robotPauseMaxSeconds", 0.1},
      {"adSecret", "contract-ad-secret"},
      // The server's own request rate limit: a burst of 40, then 20 a second.
      {"rateBurst", 40},
      {"ratePerSecond", 20},
  };
  rules.merge_patch(overrides);
  return rules;
}

// In the config file's own keys (see the README): clocks in seconds.
void WriteServerConfig(const std::filesystem::path& path, const nlohmann::json& rules) {
  const nlohmann::json config = {
      {"rooms", rules["bets"]},
      {"startCoins", rules["startCoins"]},
      {"rakePercent", std::lround(rules["rake"].get<double>() * 100.0)},
      {"turnSeconds", rules["turnSeconds"]},
      {"leadInSeconds", rules["leadInSeconds"]},
      {"robotWaitSeconds", rules["robotWaitSeconds"]},
      {"robotPauseSeconds", nlohmann::json::array({rules["robotPauseMinSeconds"], rules["robotPauseMaxSeconds"]})},
      {"adSecret", rules["adSecret"]},
      {"rateBurst", rules["rateBurst"]},
      {"ratePerSecond", rules["ratePerSecond"]},
      // Every scenario's guests and sockets come from 127.0.0.1.
      {"newAccountsPerAddress", 1000000},
      {"maxSocketsPerAddress", 1000000},
  };
  nlohmann::json file = config;
  // Settings that have no counterpart in the scenario's rules go through as they are.
  if (rules.contains("serverConfig")) file.merge_patch(rules["serverConfig"]);
  std::ofstream(path) << file.dump(2) << "\n";
}

}  // namespace server::contract
