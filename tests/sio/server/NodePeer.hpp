#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "LineReader.hpp"
#include "support/ChildProcess.hpp"

namespace sio::test {

using sos::test::ChildProcess;

// The official socket.io-client in a node process (tests/peers/server-client.js) pointed at our
// server. What it reports arrives as JSON lines read on the test's io_context, so waiting for a
// report is running that io_context (which also runs the server) until it shows up.
class NodePeer {
 public:
  NodePeer(boost::asio::io_context& io, std::uint16_t port,
           const nlohmann::ordered_json& options = nlohmann::ordered_json::object());

  bool Started() const { return process_.Started(); }
  // Everything reported so far, parsed, and the raw lines (to check key order byte for byte).
  const std::deque<nlohmann::ordered_json>& Reports() const;
  const std::vector<std::string>& Lines() const;
  // The first report of that kind, or nullptr.
  const nlohmann::ordered_json* Find(std::string_view ev) const;
  std::size_t Count(std::string_view ev) const;
  // Its stdout is closed: the process is gone.
  bool Gone() const;

  void Command(const nlohmann::ordered_json& command);
  // A command line as it stands: for JSON nlohmann cannot write (lone surrogate escapes).
  void CommandLine(const std::string& line);
  void Emit(const std::string& event, const nlohmann::ordered_json& args);
  void Kill(int signal);

 private:
  ChildProcess process_;
  LineReader reader_;
  // Parsed lazily from reader_'s lines.
  mutable std::deque<nlohmann::ordered_json> reports_;  // a deque: Find()'s pointers stay valid
  mutable std::size_t parsed_ = 0;
};

}  // namespace sio::test
