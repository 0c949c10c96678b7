#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include "sio/server/Server.hpp"

namespace sio::srv {

class Connection;

// What the server and every connection it accepted share: the options, the application's
// callbacks, the socket id map and the set of live connections. Connections hold it by
// shared_ptr, so one that finishes after the Server object is gone still finds valid memory;
// Stop() empties the callbacks, so no application code runs after it.
class Hub {
 public:
  Hub(boost::asio::io_context& ioContext, ServerOptions serverOptions)
      : io(ioContext), options(std::move(serverOptions)) {}

  boost::asio::io_context& io;
  const ServerOptions options;
  Server::ConnectionHandler onConnection;
  Server::HttpHandler onHttp;
  Server::AsyncHttpHandler onHttpAsync;
  std::unique_ptr<boost::asio::ssl::context> tls;
  std::unordered_map<std::string, std::weak_ptr<ServerSocket>> sockets;
  bool stopped = false;

  std::uint64_t Track(std::weak_ptr<Connection> connection) {
    const std::uint64_t id = nextConnectionId_++;
    connections_.emplace(id, std::move(connection));
    return id;
  }
  void Untrack(std::uint64_t id) { connections_.erase(id); }
  // A snapshot: closing one may run application code that opens or ends others.
  std::vector<std::shared_ptr<Connection>> LiveConnections() const {
    std::vector<std::shared_ptr<Connection>> live;
    for (const auto& [id, weak] : connections_)
      if (auto connection = weak.lock()) live.push_back(std::move(connection));
    return live;
  }

  // Application code is not ours to trust with the server's life: a throwing handler (say, a
  // get<std::string>() on a peer's number) is logged and the server goes on.
  template <class F>
  void Guarded(const char* what, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      Log(std::string(what) + " threw: " + e.what());
    } catch (...) {
      Log(std::string(what) + " threw a non-standard exception");
    }
  }
  void Log(const std::string& line) const;

 private:
  std::unordered_map<std::uint64_t, std::weak_ptr<Connection>> connections_;
  std::uint64_t nextConnectionId_ = 1;
};

}  // namespace sio::srv
