#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace server {

// The wall clock the store reads for server days and video windows. Injected so tests set the time
// exactly; the default is the system clock.
using WallClock = std::function<std::chrono::sys_seconds()>;

WallClock SystemWallClock();

// The economy rules the store applies. Every field has the server's default; the server's config
// maps onto it.
struct StoreSettings {
  std::int64_t startCoins = 5000;
  // A robot's balance when it is created. Robots never pay or receive bets themselves (the house
  // does), so this stays what their profile shows.
  std::int64_t robotStartCoins = 5000;
  // The house's balance when the store is created: it pays the bets of robot seats.
  std::int64_t houseStartCoins = 10'000'000;
  // Daily bonus by series day (day 1 first); the series is as long as this table.
  std::vector<std::int64_t> bonusAmounts{100, 150, 200, 250, 300, 400, 500};
  // Shifts the server day: a day starts at 00:00 UTC plus this offset.
  std::chrono::seconds dayOffset{0};
  int videosPerWindow = 5;
  std::chrono::seconds videoWindow{std::chrono::hours(3)};
  std::int64_t videoCoins = 50;
  WallClock clock = SystemWallClock();
  // Which of several servers sharing one database this is. Escrowed matches carry it, and
  // VoidRunningMatches voids only this node's: a restarted node refunds what it left running,
  // never the live matches of the others. Empty: the only server.
  std::string node;
};

}  // namespace server
