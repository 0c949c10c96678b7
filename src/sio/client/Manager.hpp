#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace boost::asio {
class io_context;
}

namespace sio {

struct ManagerOptions {
  std::string path = "/socket.io/";
  // Reconnect after a lost or failed connection (never after Close(), a server-side disconnect or
  // a refused namespace). The delay doubles per attempt, moves randomly by up to
  // randomizationFactor of itself (0: not at all) and is capped at reconnectionDelayMax.
  bool reconnection = false;
  std::chrono::milliseconds reconnectionDelay{1000};
  std::chrono::milliseconds reconnectionDelayMax{5000};
  double randomizationFactor = 0.5;
  int reconnectionAttempts = 0;  // 0: no limit
  std::chrono::milliseconds connectTimeout{20000};    // resolve, TCP connect: each
  std::chrono::milliseconds handshakeTimeout{20000};  // TLS, WebSocket, open packet, namespace answer: each
  bool tlsVerify = true;
  std::string caFile;  // PEM file of trusted CAs instead of the system ones (tests, private servers)
  std::string auth;    // JSON object text sent with the namespace connect (`40{...}`); empty for none
  // Refuse emits larger than the server's announced maxPayload. Off only to test the server's side.
  bool checkMaxPayload = true;
  std::size_t maxIncomingMessage = 16 * 1024 * 1024;
};

enum class ConnectionState { Closed, Opening, Open };

// A Socket.IO v5 client over an Engine.IO v4 WebSocket, joined to the root namespace: the
// game's one link to its server. Modelled on socket.io-client's Manager and its root socket.
// Every callback runs from the caller's io_context (poll() or run()), never from inside a call
// to this class, and never after the Manager is destroyed; the Manager starts no threads.
// It answers the server's heartbeat itself. Not supported: acknowledgements (events that ask for
// one are delivered without it), binary attachments (refused with OnError), other namespaces.
class Manager {
 public:
  using Args = std::vector<nlohmann::ordered_json>;
  using Handler = std::function<void(const Args& args)>;

  // `url`: http://host[:port][/prefix], https://..., ws://... or wss://...; the Socket.IO path
  // goes after the prefix. The io_context must outlive the Manager.
  Manager(boost::asio::io_context& io, std::string url, ManagerOptions options = {});
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Starts connecting unless already Opening or Open. Failures come through OnError.
  void Open();
  // Leaves the namespace and closes the connection; cancels every pending operation, buffered
  // emits included. Reports OnDisconnect("io client disconnect") once if the socket was Open.
  void Close();
  ConnectionState State() const;
  // The Socket.IO id of the root socket (from the server's `40{"sid":...}`); empty unless Open.
  const std::string& Id() const;
  // The Engine.IO session id (from the open packet); differs from Id(). Empty when closed.
  const std::string& EngineId() const;

  // One handler per event name: a second On replaces the first; kept across reconnections.
  void On(std::string event, Handler handler);
  void Off(const std::string& event);

  // Sends an event (buffered while Opening, sent after the namespace connect). Returns false and
  // reports OnError when refused: reserved name, Closed, or larger than the server's maxPayload.
  bool Emit(std::string_view event, const Args& args);
  // One JSON string argument holding `text`.
  bool Emit(std::string_view event, std::string text);

  std::function<void()> OnConnect;
  std::function<void(const std::string& reason)> OnDisconnect;
  std::function<void(const std::string& message)> OnError;
  // Every event, before its own handler.
  std::function<void(const std::string& event, const Args& args)> OnAny;


 private:
  class Impl;
  // Shared with the Impl's own pending handlers, which outlive the Manager until they run.
  std::shared_ptr<Impl> impl_;
};

}  // namespace sio
