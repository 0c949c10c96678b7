#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/core/RequestParser.hpp"
#include "server/core/Services.hpp"

namespace server {

// What the metrics page shows at one moment besides the counters kept here.
struct MetricsSnapshot {
  std::size_t sockets = 0;
  std::size_t signedInUsers = 0;
  std::vector<std::pair<std::int64_t, std::size_t>> queueLengths;  // by bet
  std::size_t runningMatches = 0;
  std::size_t storeQueue = 0;
  bool storeAvailable = true;
  StoreFigures store;
  bool maintenance = false;
  // WebSocket upgrades refused with 503: at the cap of all sockets, at the per-address cap.
  std::uint64_t refusedAtSocketCap = 0;
  std::uint64_t refusedAtAddressCap = 0;
  // TCP connections closed at accept: their address held all it may.
  std::uint64_t refusedConnections = 0;
  // The match desk's own counters, each shown as sos_<name>_total.
  std::vector<std::pair<std::string, std::uint64_t>> matchCounters;
};

// The server's counters since start and their Prometheus text form. Event labels are only the
// known request names and "other", so a hostile client cannot grow the page. Game thread only.
class Metrics {
 public:
  // Move latency buckets, in seconds.
  static constexpr std::array<double, 10> kLatencyBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                          0.025,  0.05,  0.1,    0.25,  1.0};

  void CountRequest(std::string_view event);
  void CountRefusal(std::string_view event, Refusal refusal);
  void CountSignIn() { ++signIns_; }
  void CountDroppedSocket(std::string_view why) { ++dropped_[std::string(why)]; }
  void ObserveMoveLatency(std::chrono::nanoseconds latency);

  std::uint64_t Requests(std::string_view event) const;
  std::uint64_t Refusals(std::string_view event, Refusal refusal) const;
  std::uint64_t TotalRefusals() const;

  // The whole page in Prometheus text exposition format 0.0.4.
  std::string Render(const MetricsSnapshot& now) const;

 private:
  static std::string Label(std::string_view event);

  std::map<std::string, std::uint64_t> requests_;
  std::map<std::pair<std::string, std::string>, std::uint64_t> refusals_;
  std::map<std::string, std::uint64_t> dropped_;
  std::uint64_t signIns_ = 0;
  std::array<std::uint64_t, kLatencyBuckets.size()> latencyBuckets_{};
  std::uint64_t latencyCount_ = 0;
  double latencySum_ = 0;
};

}  // namespace server
