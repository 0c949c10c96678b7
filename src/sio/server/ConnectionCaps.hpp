#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "sio/server/FoldedLog.hpp"
#include "sio/server/ServerOptions.hpp"

namespace sio::srv {

// The caps on WebSocket sessions, all told and per client address, so that one address's idle
// sockets cannot take every file descriptor: a session holds a Slot for its life, and an upgrade
// that would pass a cap gets none. Refusals are counted (for the application's metrics) and
// logged once per interval. Any thread. Not the HTTP requests: those pass uncounted.
class ConnectionCaps {
 public:
  // A session's place under the caps, given back when it is destroyed.
  class Slot {
   public:
    Slot(ConnectionCaps& caps, std::string address) : caps_(caps), address_(std::move(address)) {}
    ~Slot() { caps_.Release(address_); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

   private:
    ConnectionCaps& caps_;
    std::string address_;
  };

  struct Refused {
    std::uint64_t total = 0;       // at maxConnections
    std::uint64_t perAddress = 0;  // at maxConnectionsPerAddress
  };

  explicit ConnectionCaps(const ServerOptions& options)
      : maxTotal_(options.maxConnections), maxPerAddress_(options.maxConnectionsPerAddress), log_(options.logInterval) {}

  // A slot for a new session of `address`, or null when a cap is reached (counted, and reported
  // through `log` once per interval).
  std::unique_ptr<Slot> Admit(const std::string& address, const std::function<void(const std::string&)>& log) {
    bool atTotal = false;
    {
      std::lock_guard lock(mutex_);
      atTotal = maxTotal_ != 0 && total_ >= maxTotal_;
      std::size_t& mine = perAddress_[address];
      if (!atTotal && (maxPerAddress_ == 0 || mine < maxPerAddress_)) {
        ++mine;
        ++total_;
        return std::make_unique<Slot>(*this, address);
      }
      if (mine == 0) perAddress_.erase(address);
    }
    (atTotal ? refusedTotal_ : refusedPerAddress_).fetch_add(1, std::memory_order_relaxed);
    if (const std::uint64_t count = log_.Note()) {
      log(std::to_string(count) + " WebSocket upgrade" + (count == 1 ? "" : "s") +
          " refused with 503 at the connection caps (latest: " +
          (atTotal ? "all sessions, " + std::to_string(maxTotal_) : "address " + address + ", " + std::to_string(maxPerAddress_)) +
          ")");
    }
    return nullptr;
  }

  Refused Refusals() const {
    return {refusedTotal_.load(std::memory_order_relaxed), refusedPerAddress_.load(std::memory_order_relaxed)};
  }

 private:
  void Release(const std::string& address) {
    std::lock_guard lock(mutex_);
    --total_;
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  }

  const std::size_t maxTotal_;
  const std::size_t maxPerAddress_;
  std::mutex mutex_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::atomic<std::uint64_t> refusedTotal_{0};
  std::atomic<std::uint64_t> refusedPerAddress_{0};
  FoldedLog log_;
};

}  // namespace sio::srv
