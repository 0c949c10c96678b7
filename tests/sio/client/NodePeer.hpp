#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"

namespace sio::test {

using sos::test::ChildProcess;

// A node process running one of the peer scripts in the peers folder. The script prints its
// listening port as the first line; later lines are its own reports ("connect <id>"). Killed
// and reaped on destruction.
class NodePeer {
 public:
  // `options`: the JSON text given to the script as argv[1].
  NodePeer(const std::string& script, const std::string& options);

  // Empty when the process failed to start or printed no port within the deadline.
  const std::string& Port() const { return port_; }
  const std::string& Error() const { return error_; }

  // Everything the peer printed after the port so far, without blocking.
  const std::vector<std::string>& Lines();
  bool HasLine(const std::string& line);
  // Waits up to `timeout` for `line` (no io_context involved: the peer runs on its own).
  bool WaitLine(const std::string& line, std::chrono::milliseconds timeout);

  void Signal(int signal) const { process_.Signal(signal); }

 private:
  ChildProcess process_;
  std::vector<std::string> lines_;
  std::string port_;
  std::string error_;
};

}  // namespace sio::test
