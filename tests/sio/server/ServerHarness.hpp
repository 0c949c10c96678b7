#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "NodePeer.hpp"
#include "sio/server/Server.hpp"
#include "support/IoWait.hpp"

namespace sio::test {

// Generous: node starts slowly on a loaded CI machine under sanitizers.
inline constexpr std::chrono::milliseconds kDeadline{20000};

// What the application saw of one socket.
struct SeenSocket {
  std::string id;
  nlohmann::ordered_json auth;
  SocketRef ref;
  std::vector<std::pair<std::string, ServerSocket::Args>> events;
  std::optional<std::string> disconnectReason;
  std::chrono::steady_clock::time_point disconnectedAt;
};

// Our server on its own io_context with a small application: it records every socket and event
// and answers "echo" (sent back as it came), "ask" (its ack answered with the same arguments),
// "kick" (a server-side disconnect). The test thread runs the io_context, so no callback races.
class ServerHarness {
 public:
  explicit ServerHarness(ServerOptions options = {}) {
    server = std::make_unique<Server>(io, std::move(options));
    server->OnConnection([this](ServerSocket& socket) { Attach(socket); });
    server->OnHttp([](const Server::Request& request) {
      if (request.method == "GET" && request.path == "/") return Server::Response{200, "text/plain", "true"};
      return Server::Response{404, "text/plain", "Not Found"};
    });
    server->Listen();
  }

  std::uint16_t Port() const { return server->Port(); }

  // Runs the io_context until `done` holds or the deadline passes; tells whether it holds.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline) {
    return sos::test::RunUntil(io, done, deadline);
  }
  // Runs for a while whatever happens: for checking that something does NOT happen.
  void RunFor(std::chrono::milliseconds duration) {
    RunUntil([] { return false; }, duration);
  }

  // Starts the official client and waits until both sides report the connection (or it fails:
  // the caller checks).
  std::unique_ptr<NodePeer> ConnectNode(const nlohmann::ordered_json& options = nlohmann::ordered_json::object()) {
    auto peer = std::make_unique<NodePeer>(io, Port(), options);
    const std::size_t before = sockets.size();
    RunUntil([&] { return peer->Find("connect_error") || (peer->Find("connect") && sockets.size() > before); });
    return peer;
  }

  SeenSocket* Socket(const std::string& id) {
    for (auto& seen : sockets)
      if (seen.id == id) return &seen;
    return nullptr;
  }
  SeenSocket* Last() { return sockets.empty() ? nullptr : &sockets.back(); }

  std::function<void(ServerSocket&)> extra;  // more handlers for a test
  std::deque<SeenSocket> sockets;            // a deque: pointers stay valid
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work = boost::asio::make_work_guard(io);
  std::unique_ptr<Server> server;

 private:
  void Attach(ServerSocket& socket) {
    sockets.push_back({socket.Id(), socket.Auth(), socket.Ref(), {}, std::nullopt, {}});
    SeenSocket* seen = &sockets.back();
    socket.OnAny([seen](const std::string& event, const ServerSocket::Args& args) { seen->events.emplace_back(event, args); });
    socket.OnDisconnect([seen](const std::string& reason) {
      seen->disconnectReason = reason;
      seen->disconnectedAt = std::chrono::steady_clock::now();
    });
    SocketRef ref = socket.Ref();
    socket.On("echo", [ref](const ServerSocket::Args& args) { ref.Emit("echo", args); });
    socket.OnWithAck("ask", [](const ServerSocket::Args& args, const ServerSocket::Reply& reply) { reply(args); });
    socket.On("kick", [ref](const ServerSocket::Args&) { ref.Disconnect(); });
    if (extra) extra(socket);
  }
};

}  // namespace sio::test
