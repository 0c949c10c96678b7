#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sos::bench {

// What one load run asks for: N clients, each with one "req" in flight at a time (a closed
// loop, like a player waiting for the server's answer), for a fixed time after a warm-up.
struct EchoLoadPlan {
  std::string url;
  int clients = 1;
  int threads = 1;  // io_contexts the clients are spread over, one thread each
  std::chrono::milliseconds warmup{1000};
  std::chrono::milliseconds duration{5000};
};

struct EchoLoadResult {
  std::uint64_t roundTrips = 0;  // measured ones, after the warm-up
  double seconds = 0;
  double perSecond = 0;
  double p50Micros = 0;
  double p99Micros = 0;
  std::uint64_t errors = 0;  // wrong answers, failed connects, lost connections
  std::string firstError;
};

// Connects every client (sio::Manager) before the clock starts; the result covers only the
// measured window.
EchoLoadResult RunEchoLoad(const EchoLoadPlan& plan);

// The p-th percentile (0..100) of samples, nearest rank; sorts them.
double Percentile(std::vector<std::uint32_t>& samples, double p);

}  // namespace sos::bench
