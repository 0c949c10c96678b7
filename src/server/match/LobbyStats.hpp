#pragma once

#include <cstdint>

namespace server {

// Counters of the lobby and its referees since start, for the metrics page.
struct LobbyStats {
  std::uint64_t requestsIgnored = 0;  // "WR", "MOU", "BL" that were not valid at that moment
  std::uint64_t movesIgnored = 0;     // of those, the "MOU"s
  std::uint64_t movesTaken = 0;
  std::uint64_t matchesStarted = 0;
  std::uint64_t robotMatchesStarted = 0;
  std::uint64_t matchesEnded = 0;
  std::uint64_t matchesVoidedUnplayed = 0;  // ended before both players moved: bets back
  std::uint64_t resultsHeld = 0;            // written to the outbox while the store was out
  std::uint64_t houseShortfalls = 0;        // robot seats the house could not cover
  bool houseShort = false;                  // the house cannot cover a robot's bet right now
  std::uint64_t escrowFailures = 0;
  std::uint64_t settlementFailures = 0;
  std::uint64_t timeOuts = 0;
};

}  // namespace server
