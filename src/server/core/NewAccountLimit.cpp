/*
 * Keeps, for each client address, the times of the accounts it made and a count of places held.
 * Reserve refuses once the two together reach the limit, Settle turns a held place into a time or
 * gives it back, and WaitFor reads the wait off the oldest time. Each of them prunes expired times
 * first, and entries with nothing left in them are erased.
 */
#include "server/core/NewAccountLimit.hpp"

#include <algorithm>

namespace server {

NewAccountLimit::NewAccountLimit(std::size_t perWindow, std::chrono::seconds window)
    : perWindow_(perWindow), window_(window) {}

// A time exactly one window old has expired: with a 60 s window, an account made at 0 s counts at
// 59 s and no longer at 60 s.
void NewAccountLimit::Prune(Entry& entry, Clock::time_point now) const {
  while (!entry.made.empty() && now - entry.made.front() >= window_) entry.made.pop_front();
}

NewAccountLimit::Entry& NewAccountLimit::Fresh(const std::string& address, Clock::time_point now) {
  Entry& entry = byAddress_[address];
  Prune(entry, now);
  return entry;
}

void NewAccountLimit::SweepIfLarge(Clock::time_point now) {
  if (byAddress_.size() < sweepAt_) return;
  // Addresses that made their accounts long ago are forgotten; amortised over the inserts.
  for (auto it = byAddress_.begin(); it != byAddress_.end();) {
    Prune(it->second, now);
    // An entry with a place held has to stay, or Settle would not find it and the new account
    // would go uncounted.
    it = it->second.made.empty() && it->second.reserved == 0 ? byAddress_.erase(it) : std::next(it);
  }
  sweepAt_ = std::max<std::size_t>(1024, 2 * byAddress_.size());
}

bool NewAccountLimit::Reserve(const std::string& address, Clock::time_point now) {
  // Must come before Fresh: the sweep would erase the still empty entry and leave the reference
  // dangling.
  SweepIfLarge(now);
  Entry& entry = Fresh(address, now);
  if (entry.made.size() + entry.reserved >= perWindow_) {
    // Reached when the limit is 0: Fresh has just added an empty entry.
    if (entry.made.empty() && entry.reserved == 0) byAddress_.erase(address);
    return false;
  }
  ++entry.reserved;
  return true;
}

void NewAccountLimit::Settle(const std::string& address, bool created, Clock::time_point now) {
  auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return;
  Entry& entry = it->second;
  if (entry.reserved > 0) --entry.reserved;
  if (created) entry.made.push_back(now);
  Prune(entry, now);
  if (entry.made.empty() && entry.reserved == 0) byAddress_.erase(it);
}

std::chrono::seconds NewAccountLimit::WaitFor(const std::string& address, Clock::time_point now) {
  auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return std::chrono::seconds(0);
  Entry& entry = it->second;
  Prune(entry, now);
  if (entry.made.size() + entry.reserved < perWindow_ || entry.made.empty()) return std::chrono::seconds(0);
  // Rounded up, so that waiting this long is enough: 2.3 s left gives 3.
  return std::chrono::ceil<std::chrono::seconds>(entry.made.front() + window_ - now);
}

}  // namespace server
