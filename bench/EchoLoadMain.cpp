// echo-load: drives a Socket.IO echo server ("req" -> "res") with N closed-loop clients built on
// our client library, and prints one line of figures. The same program measures our sio-echo and
// the official server (bench/node-echo.js), so the ratio compares the servers alone.

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "EchoLoad.hpp"

namespace {

bool Number(const char* text, long& out) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
  sos::bench::EchoLoadPlan plan;
  plan.threads = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency() / 2)));
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    long value = 0;
    if (flag == "--url") {
      plan.url = argv[i + 1];
    } else if (flag == "--clients" && Number(argv[i + 1], value)) {
      plan.clients = static_cast<int>(value);
    } else if (flag == "--threads" && Number(argv[i + 1], value)) {
      plan.threads = static_cast<int>(value);
    } else if (flag == "--seconds" && Number(argv[i + 1], value)) {
      plan.duration = std::chrono::seconds(value);
    } else if (flag == "--warmup-ms" && Number(argv[i + 1], value)) {
      plan.warmup = std::chrono::milliseconds(value);
    } else {
      plan.url.clear();
      break;
    }
  }
  if (plan.url.empty() || argc % 2 == 0) {
    std::cerr << "usage: echo-load --url http://127.0.0.1:PORT [--clients N] [--threads N] [--seconds S] [--warmup-ms MS]\n";
    return 2;
  }
  const auto result = sos::bench::RunEchoLoad(plan);
  std::cout << "clients=" << plan.clients << " threads=" << std::min(plan.threads, plan.clients)
            << " round_trips=" << result.roundTrips << " per_second=" << static_cast<long>(result.perSecond)
            << " p50_us=" << result.p50Micros << " p99_us=" << result.p99Micros << " errors=" << result.errors;
  if (result.errors) std::cout << " first_error=\"" << result.firstError << "\"";
  std::cout << std::endl;
  return result.errors ? 1 : 0;
}
