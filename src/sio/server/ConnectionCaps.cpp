/*
 * Counts live sessions and TCP connections per address and hands out a Slot for each one admitted.
 * The Slot's destructor calls Release, which undoes the count. One mutex guards the counts, while
 * the refusal counters are atomics that can be read without it.
 */
#include "sio/server/ConnectionCaps.hpp"

#include "sio/server/ClientAddress.hpp"

namespace sio::srv {

ConnectionCaps::ConnectionCaps(const ServerOptions& options)
    : maxTotal_(options.maxConnections),
      maxPerAddress_(options.maxConnectionsPerAddress),
      trustedProxies_(options.trustedProxies),
      log_(options.logInterval) {}

std::unique_ptr<ConnectionCaps::Slot> ConnectionCaps::Admit(const std::string& address, const Log& log) {
  bool atTotal = false;
  {
    std::lock_guard lock(mutex_);
    // A cap of 0 means no cap, here and for the per-address one.
    atTotal = maxTotal_ != 0 && total_ >= maxTotal_;
    std::size_t& mine = sessions_[address];
    if (!atTotal && (maxPerAddress_ == 0 || mine < maxPerAddress_)) {
      ++mine;
      ++total_;
      return std::make_unique<Slot>(*this, address, false);
    }
    // The lookup above created an entry for an unknown address. Without this, refusals at the
    // total cap would leave zero entries behind in the map.
    if (mine == 0) sessions_.erase(address);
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

std::unique_ptr<ConnectionCaps::Slot> ConnectionCaps::AdmitConnection(const std::string& peer, const Log& log) {
  // The empty address marks a Slot that was not counted, so Release skips it.
  if (maxPerAddress_ == 0 || IsTrustedProxy(peer, trustedProxies_)) return std::make_unique<Slot>(*this, "", true);
  {
    std::lock_guard lock(mutex_);
    std::size_t& mine = connections_[peer];
    // With a cap of 10 the 42nd connection is admitted and the 43rd refused. A refused peer's
    // entry is therefore above zero and needs no erasing.
    if (mine < maxPerAddress_ + kPlainAllowance) {
      ++mine;
      return std::make_unique<Slot>(*this, peer, true);
    }
  }
  refusedConnections_.fetch_add(1, std::memory_order_relaxed);
  if (const std::uint64_t count = log_.Note()) {
    log(std::to_string(count) + " connection" + (count == 1 ? "" : "s") + " closed at accept: " + peer + " holds " +
        std::to_string(maxPerAddress_ + kPlainAllowance) + " already");
  }
  return nullptr;
}

ConnectionCaps::Refused ConnectionCaps::Refusals() const {
  return {refusedTotal_.load(std::memory_order_relaxed), refusedPerAddress_.load(std::memory_order_relaxed),
          refusedConnections_.load(std::memory_order_relaxed)};
}

void ConnectionCaps::Release(const std::string& address, bool connection) {
  if (connection && address.empty()) return;  // never counted
  std::lock_guard lock(mutex_);
  auto& counts = connection ? connections_ : sessions_;
  // `total_` covers sessions, not TCP connections.
  if (!connection) --total_;
  auto it = counts.find(address);
  // Erasing at zero keeps the map down to addresses that still hold something.
  if (it != counts.end() && --it->second == 0) counts.erase(it);
}

}  // namespace sio::srv
