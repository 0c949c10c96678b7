#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"

namespace sos::test {

// haproxy in front of game servers on loopback, as a deployment puts it: WebSocket passed
// through, no stickiness (round robin), each server checked with GET / every 200 ms. Listens on a
// free port; its config lives in `folder`. Killed with the object.
class HaproxyInstance {
 public:
  HaproxyInstance(const std::filesystem::path& folder, const std::vector<std::uint16_t>& serverPorts);
  ~HaproxyInstance();
  HaproxyInstance(const HaproxyInstance&) = delete;
  HaproxyInstance& operator=(const HaproxyInstance&) = delete;

  // Waits until GET / through it answers "true"; false (with Error()) when it does not in time.
  bool WaitReady(std::chrono::milliseconds timeout);
  const std::string& Error() const { return error_; }
  std::uint16_t Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The config text for these ports (also what scripts/cluster writes).
  static std::string Config(std::uint16_t port, const std::vector<std::uint16_t>& serverPorts);

 private:
  std::uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
  std::string error_;
};

}  // namespace sos::test
