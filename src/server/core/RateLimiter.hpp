#pragma once

#include <chrono>

namespace server {

// A token bucket for one socket's requests: up to `burst` at once, refilled at `perSecond`. The
// caller passes the time, so tests step it exactly.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(int burst, double perSecond, Clock::time_point now);

  // Takes one token; false when the bucket is empty (the request is over the limit).
  bool Take(Clock::time_point now);
  // Gives back the token of a request that turned out not to count (never past the burst).
  void Refund();
  double Tokens() const { return tokens_; }
  // The tokens there would be at `now`, without taking one.
  double TokensAt(Clock::time_point now) const;

 private:
  double burst_;
  double perSecond_;
  double tokens_;
  Clock::time_point last_;
};

}  // namespace server
