#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sio/server/DisconnectReason.hpp"
#include "sio/server/ServerOptions.hpp"
#include "sio/server/ServerSocket.hpp"
#include "sio/server/SocketRef.hpp"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace sio {

// A Socket.IO v5 server (Engine.IO v4 over WebSocket, root namespace only) that speaks to the
// official socket.io-client 4.x, on an io_context the caller owns and runs on one thread. Every
// call and every application callback happens on that thread; nothing here is thread-safe.
// Requests on the listening port that are not a Socket.IO upgrade go to the HTTP handler.
// Binary values (nlohmann binary) travel as attachments both ways. Not provided: long-polling,
// other namespaces, rooms, acknowledgements requested by the server.
class Server {
 public:
  // A plain HTTP request, minimal: header names are lower-case.
  struct Request {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;
    std::string query;   // after '?', undecoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first header of that name (any case), or empty.
    std::string_view Header(std::string_view name) const;
  };
  struct Response {
    Response() = default;
    Response(unsigned code, std::string type, std::string text)
        : status(code), contentType(std::move(type)), body(std::move(text)) {}
    unsigned status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    // Further header fields, sent as they stand.
    std::vector<std::pair<std::string, std::string>> headers;
  };
  using ConnectionHandler = std::function<void(ServerSocket& socket)>;
  using HttpHandler = std::function<Response(const Request& request)>;
  // For answers that need work done elsewhere first: `respond` may be called after the handler
  // returns, once, on the io_context's thread; later calls are ignored. A request whose answer
  // never comes holds its connection until the server stops.
  using Respond = std::function<void(Response response)>;
  using AsyncHttpHandler = std::function<void(const Request& request, Respond respond)>;

  explicit Server(boost::asio::io_context& io);
  Server(boost::asio::io_context& io, ServerOptions options);
  // Stops first: no callback runs after the destructor.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Set before Listen(). A new socket's handlers are set from the connection handler.
  void OnConnection(ConnectionHandler handler);
  // Default: 404 for everything.
  void OnHttp(HttpHandler handler);
  // Takes the place of OnHttp's handler when set.
  void OnHttpAsync(AsyncHttpHandler handler);

  // Binds and starts accepting. Throws std::system_error when the address cannot be bound and
  // std::runtime_error when the TLS files cannot be loaded.
  void Listen();
  // Disconnects every socket ("server shutting down"), closes every connection and stops
  // accepting. Pending closes finish on the io_context by themselves; the server may be
  // destroyed at once.
  void Stop();
  // The bound port, once listening.
  std::uint16_t Port() const;
  const ServerOptions& Options() const;

  // By socket id; a socket that is gone (or never was) makes these no-ops.
  void Emit(std::string_view socketId, std::string_view event, const ServerSocket::Args& args);
  void Disconnect(std::string_view socketId);
  SocketRef Find(std::string_view socketId) const;
  std::size_t SocketCount() const;
  // WebSocket upgrades refused with 503 at ServerOptions' caps since start; any thread.
  struct CapRefusals {
    std::uint64_t total = 0;
    std::uint64_t perAddress = 0;
    // TCP connections closed at accept: the peer held its session cap and the plain allowance.
    std::uint64_t connections = 0;
  };
  CapRefusals RefusedAtCaps() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sio
