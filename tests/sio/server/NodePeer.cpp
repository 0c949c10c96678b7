/*
 * Drives a node child process over its pipes: commands go out on stdin, one JSON document per
 * line, and reports come back as the lines LineReader collects while the io_context runs. Find and
 * Count go through Reports, which parses only the lines added since its last call. No query here
 * waits, so the caller has to run the io_context until the report it wants has arrived.
 */
#include "NodePeer.hpp"

namespace sio::test {

NodePeer::NodePeer(boost::asio::io_context& io, std::uint16_t port, const nlohmann::ordered_json& options)
    : process_({"node", std::string(SOS_PEERS_DIR) + "/server-client.js", std::to_string(port), options.dump()}),
      reader_(io, process_.TakeStdout()) {}

const std::deque<nlohmann::ordered_json>& NodePeer::Reports() const {
  const auto& lines = reader_.Lines();
  for (; parsed_ < lines.size(); ++parsed_) {
    auto report = nlohmann::ordered_json::parse(lines[parsed_], nullptr, false);
    // A line that is not a JSON object still takes a slot, as {}. So report i matches line i, and
    // value("ev", ""), which throws on a non-object, works on it.
    reports_.push_back(report.is_object() ? std::move(report) : nlohmann::ordered_json::object());
  }
  return reports_;
}

const std::vector<std::string>& NodePeer::Lines() const { return reader_.Lines(); }

const nlohmann::ordered_json* NodePeer::Find(std::string_view ev) const {
  for (const auto& report : Reports())
    if (report.value("ev", "") == ev) return &report;
  return nullptr;
}

std::size_t NodePeer::Count(std::string_view ev) const {
  std::size_t count = 0;
  for (const auto& report : Reports())
    if (report.value("ev", "") == ev) ++count;
  return count;
}

bool NodePeer::Gone() const { return reader_.Ended(); }

void NodePeer::Command(const nlohmann::ordered_json& command) { process_.Write(command.dump() + "\n"); }

void NodePeer::CommandLine(const std::string& line) { process_.Write(line + "\n"); }

void NodePeer::Emit(const std::string& event, const nlohmann::ordered_json& args) {
  Command({{"op", "emit"}, {"event", event}, {"args", args}});
}

void NodePeer::Kill(int signal) { process_.Signal(signal); }

}  // namespace sio::test
