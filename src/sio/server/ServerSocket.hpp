#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sio/server/SocketRef.hpp"

namespace sio {

namespace srv {
class EngineSession;
class SocketClient;
}  // namespace srv
class DetachedSocket;

// One client's connection to the root namespace, as the application sees it: it sets its event
// handlers here (once, in the server's connection handler) and emits to that client. The server
// owns it; keep a SocketRef, never a pointer or reference, beyond the handler you were given it
// in. Handlers run on the io_context's thread, one at a time, in arrival order (with I/O threads
// too: the socket's events and its close reach that thread in the order they came).
class ServerSocket : public std::enable_shared_from_this<ServerSocket> {
 public:
  using Args = std::vector<nlohmann::ordered_json>;
  using EventHandler = std::function<void(const Args& args)>;
  // Answers a client's acknowledgement request; only the first call sends anything.
  using Reply = std::function<void(const Args& args)>;
  using AckEventHandler = std::function<void(const Args& args, const Reply& reply)>;
  using AnyHandler = std::function<void(const std::string& event, const Args& args)>;
  using DisconnectHandler = std::function<void(const std::string& reason)>;
  using DroppedHandler = std::function<void(const std::string& why)>;

  // Only the server makes sockets.
  class Key {
    friend class srv::SocketClient;
    friend class DetachedSocket;
    Key() = default;
  };
  ServerSocket(Key, std::string id, nlohmann::ordered_json auth, std::string remoteAddress,
               std::weak_ptr<srv::EngineSession> engine);
  ~ServerSocket();
  ServerSocket(const ServerSocket&) = delete;
  ServerSocket& operator=(const ServerSocket&) = delete;

  // The Socket.IO id the client sees as socket.id (not the Engine.IO session id).
  const std::string& Id() const { return id_; }
  // The CONNECT packet's auth object; an empty object when the client sent none.
  const nlohmann::ordered_json& Auth() const { return *auth_; }
  // The client's address: the TCP peer, or the one a trusted proxy's X-Forwarded-For names.
  const std::string& RemoteAddress() const { return remoteAddress_; }
  bool Connected() const { return connected_; }
  SocketRef Ref() { return SocketRef(weak_from_this(), id_); }

  // One handler per event name; setting another replaces it. Events nobody handles are dropped.
  void On(std::string event, EventHandler handler);
  // For events the client may emit with an acknowledgement callback; `reply` answers it.
  void OnWithAck(std::string event, AckEventHandler handler);
  // Sees every event, before the event's own handler (as the official onAny).
  void OnAny(AnyHandler handler);
  // Called once, whoever ends the connection (Server::Stop() included).
  void OnDisconnect(DisconnectHandler handler);
  // Sees every packet of this client that was dropped unread (well-formed, but of a kind we do
  // not take, such as a number for an event name), with the codec's reason; its budget is the
  // application's to keep. Without one the server logs each.
  void OnDropped(DroppedHandler handler);

  // No-ops once disconnected. Reserved event names (connect, disconnect, ...) are dropped and
  // logged. Must be called on the io_context's thread.
  void Emit(std::string_view event);
  void Emit(std::string_view event, const Args& args);
  // The same, taking the values over (a braced list of them copies each one).
  void Emit(std::string_view event, Args&& args);
  // Sends a DISCONNECT and closes the connection: the client reports "io server disconnect".
  void Disconnect();

 private:
  friend class srv::SocketClient;
  friend class srv::EngineSession;
  friend class DetachedSocket;
  friend class Server;
  void Dispatch(const std::string& event, const Args& args, std::optional<std::uint64_t> ackId);
  void SendAck(std::uint64_t ackId, const Args& args);
  void Dropped(const std::string& why);
  // The connection ended: forget the handlers and tell the application, once.
  void Closed(const std::string& reason);
  // To the server's log (a throwing handler, a reserved emit); a DetachedSocket's own log.
  void Log(const std::string& line) const;
  void LogError(const std::string& line) const;

  std::string id_;
  std::unique_ptr<nlohmann::ordered_json> auth_;
  std::string remoteAddress_;
  std::weak_ptr<srv::EngineSession> engine_;
  bool connected_ = true;
  // Shared so that a handler which replaces itself (or disconnects) keeps running safely.
  std::unordered_map<std::string, std::shared_ptr<const AckEventHandler>> handlers_;
  std::shared_ptr<const AnyHandler> onAny_;
  DisconnectHandler onDisconnect_;
  DroppedHandler onDropped_;
  // Where emits go when no connection is behind the socket (DetachedSocket); null otherwise.
  std::function<void(std::string_view event, const Args& args)> detachedSink_;
  std::function<void(const std::string& line)> detachedLog_;
};

}  // namespace sio
