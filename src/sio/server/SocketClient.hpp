#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/steady_timer.hpp>

#include "sio/codec/Packet.hpp"
#include "sio/server/BinaryPacket.hpp"
#include "sio/server/Hub.hpp"

namespace sio::srv {

class EngineSession;

// The Socket.IO v5 side of one connection: the root-namespace CONNECT (with its deadline), the
// routing of every later packet to the joined ServerSocket, and the checks the official server
// makes before any packet touches state — a packet for a namespace not joined, or a second
// CONNECT, closes the connection. Owned by its EngineSession, on the connection's executor; the
// ServerSocket it creates belongs to the application's thread, which hears of it by ToApp hops.
class SocketClient {
 public:
  SocketClient(EngineSession& engine, std::shared_ptr<Hub> hub, std::string remoteAddress, Hub::Executor executor);
  ~SocketClient();

  void Start();
  void OnMessage(std::string_view text);
  void OnBinary(std::string_view bytes);
  // The engine session ended: the socket, if any, is disconnected for `reason`.
  void OnClose(const char* reason);
  // The application's ServerSocket::Disconnect(): DISCONNECT, then the connection closes.
  void ServerDisconnect();
  const std::string& RemoteAddress() const { return remoteAddress_; }

 private:
  void OnPacket(SocketPacket packet);
  void Connect(const SocketPacket& packet);
  void OnEvent(const SocketPacket& packet, std::vector<std::string> attachments);
  void DropSocket(const char* reason);

  EngineSession& engine_;
  std::shared_ptr<Hub> hub_;
  std::string remoteAddress_;
  // Until the CONNECT: a joined connection does not keep a timer for the rest of its life.
  std::unique_ptr<boost::asio::steady_timer> connectTimer_;
  // Set once joined; only handed to the application's thread, never used here.
  std::shared_ptr<ServerSocket> socket_;
  // A binary packet waiting for its attachment frames.
  std::optional<SocketPacket> pending_;
  std::vector<std::string> attachments_;
  int skipBinary_ = 0;  // attachment frames of a dropped binary packet still to come
};

}  // namespace sio::srv
