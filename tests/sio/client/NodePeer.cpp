/*
 * Starts a node script as a child process and turns its standard output into a port and a list of
 * reports. The constructor blocks until the first line, the port, arrives, and on failure leaves
 * the port empty and sets the error text. Later lines are collected in `lines_` as callers ask for
 * them, and stay there, so a line that was already read can still be found.
 */
#include "NodePeer.hpp"

#include <algorithm>

namespace sio::test {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(30);  // node under a loaded CI machine

}  // namespace

NodePeer::NodePeer(const std::string& script, const std::string& options)
    : process_({"node", std::string(SOS_PEERS_DIR) + "/" + script, options}) {
  if (!process_.Started()) {
    error_ = process_.Error() + " (is node on PATH?)";
    return;
  }
  auto port = process_.ReadLine(kStartDeadline);
  if (!port) {
    error_ = "node printed no port";
    return;
  }
  port_ = *port;
}

const std::vector<std::string>& NodePeer::Lines() {
  while (auto line = process_.ReadLine(std::chrono::milliseconds(0))) lines_.push_back(std::move(*line));
  return lines_;
}

bool NodePeer::HasLine(const std::string& line) {
  const auto& lines = Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool NodePeer::WaitLine(const std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // HasLine first takes in whatever is already waiting, so the blocking read below is reached only
  // when the line has not come yet. Each pass recomputes the time left, so unrelated lines do not
  // extend the deadline.
  while (!HasLine(line)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    auto next = process_.ReadLine(left);
    if (!next) return false;
    lines_.push_back(std::move(*next));
  }
  return true;
}

}  // namespace sio::test
