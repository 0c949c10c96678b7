#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {

// Answers of one kind of store read, kept by key for a while and shared: a second asker of a key
// whose read is under way waits for that read instead of starting another. Forget() drops what is
// known of a key after a write: a read already under way still answers those who asked before,
// but its result is not kept and later askers start a new read, so nothing older than the write
// is served after it. Game thread only; not the store reads themselves (the caller starts them).
template <class Key, class V>
class SharedReads {
 public:
  using Clock = std::chrono::steady_clock;
  using Waiter = std::function<void(const V&)>;

  // Names one read under way: Land() takes it back.
  struct Ticket {
    std::uint64_t flight = 0;
    std::uint64_t generation = 0;
  };

  explicit SharedReads(std::size_t maxKeys) : maxKeys_(maxKeys) {}

  // The value read less than `lifetime` ago and not forgotten since; null when none.
  const V* Fresh(const Key& key, Clock::time_point now, Clock::duration lifetime) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second.value || now - it->second.at >= lifetime) return nullptr;
    return &*it->second.value;
  }

  // The last value kept, however old; null when none.
  const V* Last(const Key& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() || !it->second.value ? nullptr : &*it->second.value;
  }

  // Joins the read of `key` under way (nothing returned), or registers a new one with `waiter`
  // as its first asker: the caller starts it and hands the ticket to Land().
  std::optional<Ticket> Join(const Key& key, Waiter waiter) {
    Entry& entry = EntryFor(key);
    if (entry.flight != 0) {
      flights_[entry.flight].push_back(std::move(waiter));
      return std::nullopt;
    }
    entry.flight = nextFlight_++;
    flights_[entry.flight].push_back(std::move(waiter));
    return Ticket{entry.flight, entry.generation};
  }

  // Where `key` stands now, for a value read along with another key's (see Keep).
  std::uint64_t Generation(const Key& key) { return EntryFor(key).generation; }

  // Keeps `value` as read now, unless `key` was forgotten since `generation`.
  void Keep(const Key& key, std::uint64_t generation, const V& value, Clock::time_point now) {
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.generation != generation) return;
    it->second.value = value;
    it->second.at = now;
  }

  // The read of `ticket` is back: every asker of that read gets `answer`; `keep` (null for a store
  // failure, or the part worth keeping) is kept unless the key was forgotten meanwhile.
  void Land(const Key& key, Ticket ticket, const V& answer, const V* keep, Clock::time_point now) {
    auto node = flights_.extract(ticket.flight);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.generation == ticket.generation) {
      if (it->second.flight == ticket.flight) it->second.flight = 0;
      if (keep) {
        it->second.value = *keep;
        it->second.at = now;
      }
    }
    if (node.empty()) return;
    for (Waiter& waiter : node.mapped()) waiter(answer);
  }

  void Forget(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    if (it->second.flight == 0) {
      entries_.erase(it);
      return;
    }
    // The read under way answers its askers; its result belongs to the old generation.
    it->second = Entry{nextGeneration_++, std::nullopt, {}, 0};
  }

  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t generation = 0;
    std::optional<V> value;
    Clock::time_point at;
    std::uint64_t flight = 0;  // 0: none under way
  };

  Entry& EntryFor(const Key& key) {
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second;
    // Bounded: past the limit, everything without a read under way is dropped (read again later).
    if (entries_.size() >= maxKeys_) std::erase_if(entries_, [](const auto& item) { return item.second.flight == 0; });
    return entries_.emplace(key, Entry{nextGeneration_++, std::nullopt, {}, 0}).first->second;
  }

  std::size_t maxKeys_;
  std::unordered_map<Key, Entry> entries_;
  std::unordered_map<std::uint64_t, std::vector<Waiter>> flights_;
  std::uint64_t nextFlight_ = 1;
  std::uint64_t nextGeneration_ = 1;
};

}  // namespace server
