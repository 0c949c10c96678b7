#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sio/server/ServerSocket.hpp"

namespace sio {

// A ServerSocket with no client connection behind it, for driving an application's socket
// handlers in-process (fuzzers, replay tools): Deliver() plays an event the client sent, End()
// the connection ending, and whatever the application emits goes to the `sent` callback. A
// Disconnect() by the application ends it at once with "server namespace disconnect".
//
// Not part of a sio::Server: the application is handed Socket() by the caller, not by
// OnConnection, and nothing here touches the network.
class DetachedSocket {
 public:
  using Sent = std::function<void(std::string_view event, const ServerSocket::Args& args)>;

  DetachedSocket(std::string id, Sent sent);
  // Ends the socket ("transport close") when it is still connected.
  ~DetachedSocket();
  DetachedSocket(const DetachedSocket&) = delete;
  DetachedSocket& operator=(const DetachedSocket&) = delete;

  ServerSocket& Socket() { return *socket_; }
  // Where the socket reports what a server would log: a handler that threw, a reserved emit.
  void OnLog(std::function<void(const std::string& line)> log);
  // The client emitted `event`; ignored once the socket is closed.
  void Deliver(const std::string& event, const ServerSocket::Args& args);
  // The connection ended for `reason`: the disconnect handler runs once.
  void End(const std::string& reason);

 private:
  std::shared_ptr<ServerSocket> socket_;
};

}  // namespace sio
