#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sio::srv {

// Why an Engine.IO handshake request is refused: the official server's error code and message,
// answered as HTTP 400 with `{"code":…,"message":…}`.
struct HandshakeRefusal {
  int code = 0;
  const char* message = "";
};

// Decides whether a request on the Engine.IO path may become a WebSocket session, checking in
// the official server's order: transport, session id (we keep no polling sessions to join),
// method, upgrade, protocol version. Nothing of the request is trusted beyond this.
std::optional<HandshakeRefusal> CheckHandshake(std::string_view method, bool isUpgrade, std::string_view query);

// Sec-WebSocket-Key as the upgrade needs it: base64 of exactly 16 bytes, so 22 base64 letters
// and "==" (the form the official server's WebSocket library demands).
bool IsWebSocketKey(std::string_view key);

// The JSON body of a refusal.
std::string RefusalBody(const HandshakeRefusal& refusal);

}  // namespace sio::srv
