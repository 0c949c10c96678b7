/*
 * Take charges a read to the user's bucket first, then to the address's, and refunds the user when
 * the address refuses. Buckets start full on first use, so Sweep can drop the refilled ones
 * without changing any answer.
 */
#include "server/core/ReadBudget.hpp"

#include <algorithm>

namespace server {

RateLimiter& ReadBudget::Bucket(Buckets& buckets, const std::string& key, int burst, double perSecond,
                                Clock::time_point now) {
  auto it = buckets.find(key);
  if (it == buckets.end()) it = buckets.emplace(key, RateLimiter(burst, perSecond, now)).first;
  return it->second;
}

bool ReadBudget::Take(const std::string& user, const std::string& address, Clock::time_point now) {
  // Swept before the lookups, since it may erase a bucket that a reference below would point to.
  if (Tracked() >= sweepAt_) Sweep(now);
  RateLimiter& mine = Bucket(users_, user, settings_.userBurst, settings_.userPerSecond, now);
  // A user over budget is refused before the address is charged, so others sharing it lose
  // nothing.
  if (!mine.Take(now)) return false;
  RateLimiter& shared = Bucket(addresses_, address, settings_.addressBurst, settings_.addressPerSecond, now);
  if (shared.Take(now)) return true;
  mine.Refund();
  return false;
}

void ReadBudget::Sweep(Clock::time_point now) {
  // A full bucket is the same as none at all.
  auto refilled = [&](Buckets& buckets, int burst) {
    std::erase_if(buckets, [&](auto& item) { return item.second.TokensAt(now) >= burst; });
  };
  refilled(users_, settings_.userBurst);
  refilled(addresses_, settings_.addressBurst);
  // Sweeps stay rare however many are active at once.
  sweepAt_ = std::max<std::size_t>(1024, 2 * Tracked());
}

}  // namespace server
