/*
 * No timer refills the bucket: TokensAt works out what the time since `last_` has earned, and Take
 * stores that before spending.
 */
#include "server/core/RateLimiter.hpp"

#include <algorithm>

namespace server {

RateLimiter::RateLimiter(int burst, double perSecond, Clock::time_point now)
    : burst_(burst), perSecond_(perSecond), tokens_(burst), last_(now) {}

bool RateLimiter::Take(Clock::time_point now) {
  tokens_ = TokensAt(now);
  // An earlier `now` must not move this back, or the same time would earn tokens twice.
  last_ = std::max(last_, now);
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

double RateLimiter::TokensAt(Clock::time_point now) const {
  if (now <= last_) return tokens_;
  const std::chrono::duration<double> elapsed = now - last_;
  return std::min(burst_, tokens_ + elapsed.count() * perSecond_);
}

void RateLimiter::Refund() { tokens_ = std::min(burst_, tokens_ + 1.0); }

}  // namespace server
