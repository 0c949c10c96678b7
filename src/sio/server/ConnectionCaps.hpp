#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "sio/server/FoldedLog.hpp"
#include "sio/server/ServerOptions.hpp"

namespace sio::srv {

// The caps that keep one address's idle sockets from taking every file descriptor. WebSocket
// sessions are capped all told and per client address: a session holds a Slot for its life, and
// an upgrade that would pass a cap gets none (answered 503). TCP connections are capped per peer
// a little above the session cap (so an upgrade past it still hears 503, and plain requests that
// never upgrade cannot pile up either); a trusted proxy's connections are not counted, its
// clients are, by their forwarded address, at the upgrade. Refusals are counted (for the
// application's metrics) and logged once per interval. Any thread.
class ConnectionCaps {
 public:
  // TCP connections a peer may hold beyond its session cap, for plain HTTP besides the sessions.
  static constexpr std::size_t kPlainAllowance = 32;

  // A place under the caps, given back when it is destroyed.
  class Slot {
   public:
    Slot(ConnectionCaps& caps, std::string address, bool connection)
        : caps_(caps), address_(std::move(address)), connection_(connection) {}
    ~Slot() { caps_.Release(address_, connection_); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

   private:
    ConnectionCaps& caps_;
    std::string address_;
    bool connection_;
  };
  using Log = std::function<void(const std::string&)>;

  struct Refused {
    std::uint64_t total = 0;        // upgrades at maxConnections
    std::uint64_t perAddress = 0;   // upgrades at maxConnectionsPerAddress
    std::uint64_t connections = 0;  // TCP connections closed at accept, past the per-peer cap
  };

  explicit ConnectionCaps(const ServerOptions& options);

  // A slot for a new session of `address`, or null when a cap is reached.
  std::unique_ptr<Slot> Admit(const std::string& address, const Log& log);
  // A slot for a new TCP connection of `peer` (an empty one for a trusted proxy or without a
  // per-address cap), or null past the per-peer cap.
  std::unique_ptr<Slot> AdmitConnection(const std::string& peer, const Log& log);
  Refused Refusals() const;

 private:
  void Release(const std::string& address, bool connection);

  const std::size_t maxTotal_;
  const std::size_t maxPerAddress_;
  const std::vector<std::string> trustedProxies_;
  std::mutex mutex_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> sessions_;     // by client address
  std::unordered_map<std::string, std::size_t> connections_;  // by TCP peer
  std::atomic<std::uint64_t> refusedTotal_{0};
  std::atomic<std::uint64_t> refusedPerAddress_{0};
  std::atomic<std::uint64_t> refusedConnections_{0};
  FoldedLog log_;
};

}  // namespace sio::srv
