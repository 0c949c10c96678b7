#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "sio/server/Hub.hpp"
#include "sio/server/Transport.hpp"

namespace sio::srv {

class SocketClient;

// The Engine.IO v4 side of one connection: the open packet, the heartbeat the server drives
// (a ping every pingInterval, a pong due within pingTimeout) and the decoding of frames, whose
// messages go up to the SocketClient. It ends once, for one reason, which the application hears
// before the transport is closed. Not the network: the Transport below does that. Lives on the
// connection's executor; only the members marked so may be called from the application's thread.
class EngineSession : public std::enable_shared_from_this<EngineSession> {
 public:
  EngineSession(std::shared_ptr<Hub> hub, std::weak_ptr<Transport> transport, std::string remoteAddress,
                Hub::Executor executor);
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

  // Application thread: frames from the application, in order, to go out on the connection's
  // executor (with I/O threads, all frames handed over in one turn travel in one post).
  void Deliver(std::string socketPacket);
  void DeliverBinary(std::string bytes);
  // A whole Engine.IO frame (text or binary).
  void DeliverFrame(std::string frame, bool binary) { Hand(std::move(frame), binary); }
  // Application thread: the application disconnects `socket` (ServerSocket::Disconnect). The
  // socket is closed for the application at once; the DISCONNECT follows what it emitted before.
  void DisconnectFromApp(const std::shared_ptr<ServerSocket>& socket);

  void Log(const std::string& line) const { hub_->Log(line); }
  void LogError(const std::string& line) const { hub_->LogError(line); }
  SocketClient& Client() { return *client_; }

 private:
  void Read(std::string_view frame, bool binary);
  void SchedulePing();
  void OnHeartbeat(boost::system::error_code ec);
  void End(const char* reason);
  void Hand(std::string frame, bool binary);
  void Drain();

  std::shared_ptr<Hub> hub_;
  Hub::Executor executor_;
  std::size_t lane_;
  std::weak_ptr<Transport> transport_;
  std::unique_ptr<SocketClient> client_;
  // The next ping, or while awaitingPong_ the pong's deadline: never both at once.
  boost::asio::steady_timer heartbeat_;
  bool open_ = false;
  bool awaitingPong_ = false;
  // Frames handed over by the application thread, not yet sent (I/O threads only).
  struct Handed {
    std::string frame;
    bool binary = false;
  };
  std::mutex handedMutex_;
  std::vector<Handed> handed_;
  std::vector<Handed> handedSpare_;  // empty, with room
  bool drainPosted_ = false;
};

}  // namespace sio::srv
