#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "server/core/RateLimiter.hpp"

namespace server {

// How many store-reading requests ("LB", "DUP", "VD") one user and one client address may make:
// token buckets beside each socket's own rate limit, so that many sockets, each within its own
// limit, cannot add up to more reads than the store serves. An address's budget is wide: many
// players may share one (a school, a carrier's NAT).
struct ReadBudgetSettings {
  int userBurst = 20;
  double userPerSecond = 4;
  int addressBurst = 400;
  double addressPerSecond = 200;
};

// The buckets by user and by address. A bucket that has refilled is forgotten, so the tables hold
// only who read recently. Game thread only.
class ReadBudget {
 public:
  using Clock = RateLimiter::Clock;

  explicit ReadBudget(ReadBudgetSettings settings) : settings_(settings) {}

  // Takes one read from both the user's and the address's budget; false (nothing taken) when
  // either is spent.
  bool Take(const std::string& user, const std::string& address, Clock::time_point now);

  std::size_t Tracked() const { return users_.size() + addresses_.size(); }

 private:
  using Buckets = std::unordered_map<std::string, RateLimiter>;
  static RateLimiter& Bucket(Buckets& buckets, const std::string& key, int burst, double perSecond,
                             Clock::time_point now);
  void Sweep(Clock::time_point now);

  ReadBudgetSettings settings_;
  Buckets users_;
  Buckets addresses_;
  std::size_t sweepAt_ = 1024;
};

}  // namespace server
