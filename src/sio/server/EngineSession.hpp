#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/steady_timer.hpp>

#include "sio/server/Hub.hpp"
#include "sio/server/Transport.hpp"

namespace sio::srv {

class SocketClient;

// The Engine.IO v4 side of one connection: the open packet, the heartbeat the server drives
// (a ping every pingInterval, a pong due within pingTimeout) and the decoding of frames, whose
// messages go up to the SocketClient. It ends once, for one reason, which the application hears
// before the transport is closed. Not the network: the Transport below does that.
class EngineSession : public std::enable_shared_from_this<EngineSession> {
 public:
  EngineSession(std::shared_ptr<Hub> hub, std::weak_ptr<Transport> transport, std::string remoteAddress);
  ~EngineSession();

  // Sends the open packet and starts the heartbeat and the connect deadline.
  void Start(const std::string& sid);
  void OnFrame(std::string_view frame, bool binary);
  // The transport can neither read nor write any more.
  void OnTransportClosed(const char* reason);
  // Ends the session (reported to the application first), then closes the transport politely.
  void Close(const char* reason);

  // One Socket.IO packet as an Engine.IO message.
  void SendMessage(std::string_view socketPacket);
  void SendBinary(std::string bytes);
  bool IsOpen() const { return open_; }
  void Log(const std::string& line) const { hub_->Log(line); }
  SocketClient& Client() { return *client_; }

 private:
  void SchedulePing();
  void OnPingTimer(boost::system::error_code ec);
  void OnPongTimer(boost::system::error_code ec);
  void End(const char* reason);

  std::shared_ptr<Hub> hub_;
  std::weak_ptr<Transport> transport_;
  std::unique_ptr<SocketClient> client_;
  boost::asio::steady_timer pingTimer_;
  boost::asio::steady_timer pongTimer_;
  bool open_ = false;
  bool awaitingPong_ = false;
};

}  // namespace sio::srv
