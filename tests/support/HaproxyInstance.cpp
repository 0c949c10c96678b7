/*
 * Writes a haproxy configuration for a set of loopback servers, runs haproxy on it as a child
 * process and probes through it until a server answers. A started process may not be passing
 * requests yet, so call WaitReady before relying on the port.
 */
#include "support/HaproxyInstance.hpp"

#include <fstream>

#include "support/LoopbackPort.hpp"

namespace sos::test {

std::string HaproxyInstance::Config(std::uint16_t port, const std::vector<std::uint16_t>& serverPorts) {
  std::string text =
      "global\n"
      "  maxconn 4000\n"
      "defaults\n"
      "  mode http\n"
      "  timeout connect 2s\n"
      "  timeout client 60s\n"
      "  timeout server 60s\n"
      "  timeout tunnel 1h\n"
      "frontend game\n"
      "  bind 127.0.0.1:" + std::to_string(port) + "\n"
      "  default_backend nodes\n"
      "backend nodes\n"
      "  balance roundrobin\n"
      "  option httpchk GET /\n"
      "  http-check expect string true\n";
  for (std::size_t i = 0; i < serverPorts.size(); ++i) {
    // Ports {4001, 4002} become node1 on 4001 and node2 on 4002. Two failed checks in a row take a
    // server out, and one passed check brings it back.
    text += "  server node" + std::to_string(i + 1) + " 127.0.0.1:" + std::to_string(serverPorts[i]) +
            " check inter 200ms fall 2 rise 1\n";
  }
  return text;
}

HaproxyInstance::HaproxyInstance(const std::filesystem::path& folder, const std::vector<std::uint16_t>& serverPorts)
    : port_(FreeLoopbackPort()) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path config = folder / "haproxy.cfg";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // haproxy opens it.
  std::ofstream(config) << Config(port_, serverPorts);
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"haproxy", "-db", "-f", config.string()},
                                            ChildProcess::Stderr::kDiscarded);
  if (!process_->Started()) error_ = process_->Error();
}

HaproxyInstance::~HaproxyInstance() = default;

bool HaproxyInstance::WaitReady(std::chrono::milliseconds timeout) {
  if (!process_->Started()) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string answer =
        AskLoopback(port_, "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", std::chrono::milliseconds(1000));
    // The ending matters: an error page from haproxy itself also starts with HTTP/1. but lacks the
    // server's "true".
    if (answer.starts_with("HTTP/1.") && answer.ends_with("true")) return true;
    // Serves as the pause between probes; a line that does arrive is dropped.
    process_->ReadLine(std::chrono::milliseconds(50));
  }
  error_ = "haproxy on port " + std::to_string(port_) + " did not pass GET / on";
  return false;
}

}  // namespace sos::test
