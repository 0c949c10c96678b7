#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

namespace server {

// How many new accounts each client address may make within a sliding window: every account
// is free coins, so one address must not mint them without end. A sign-in that may make an
// account reserves a place first (sign-ins of one address overlap while the store works) and
// settles it when the store has answered: kept when an account was made, given back otherwise.
// Signing in to an existing account never needs a place. Game thread only; memory is bounded by
// the addresses seen within one window.
class NewAccountLimit {
 public:
  using Clock = std::chrono::steady_clock;

  NewAccountLimit(std::size_t perWindow, std::chrono::seconds window);

  // Whether `address` may make one more account now; true holds a place until Settle.
  bool Reserve(const std::string& address, Clock::time_point now);
  // The sign-in a Reserve was for has its answer: `created` keeps the place for the window.
  void Settle(const std::string& address, bool created, Clock::time_point now);
  // Whole seconds until `address` may make an account again (0: now).
  std::chrono::seconds WaitFor(const std::string& address, Clock::time_point now);

 private:
  struct Entry {
    std::deque<Clock::time_point> made;  // oldest first, all within the window
    std::size_t reserved = 0;
  };
  Entry& Fresh(const std::string& address, Clock::time_point now);
  void Prune(Entry& entry, Clock::time_point now) const;
  void SweepIfLarge(Clock::time_point now);

  const std::size_t perWindow_;
  const Clock::duration window_;
  std::unordered_map<std::string, Entry> byAddress_;
  std::size_t sweepAt_ = 1024;
};

}  // namespace server
