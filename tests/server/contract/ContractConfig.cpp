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

namespace {

long Millis(const nlohmann::json& seconds) { return std::lround(seconds.get<double>() * 1000.0); }

}  // namespace

void WriteServerConfig(const std::filesystem::path& path, const nlohmann::json& rules) {
  const nlohmann::json config = {
      {"bets", rules["bets"]},
      {"startCoins", rules["startCoins"]},
      {"rakePercent", std::lround(rules["rake"].get<double>() * 100.0)},
      {"turnMs", Millis(rules["turnSeconds"])},
      {"leadInMs", Millis(rules["leadInSeconds"])},
      {"robotWaitMs", Millis(rules["robotWaitSeconds"])},
      {"robotPauseMinMs", Millis(rules["robotPauseMinSeconds"])},
      {"robotPauseMaxMs", Millis(rules["robotPauseMaxSeconds"])},
      {"adSecret", rules["adSecret"]},
      {"rateBurst", rules["rateBurst"]},
      {"ratePerSecond", rules["ratePerSecond"]},
  };
  std::ofstream(path) << config.dump(2) << "\n";
}

}  // namespace server::contract
