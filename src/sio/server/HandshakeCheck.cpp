/*
 * Stateless checks HttpSession runs before it gives up its stream: CheckHandshake first, its
 * refusal worded by RefusalBody, then IsWebSocketKey, whose failure is answered in plain text.
 */
#include "sio/server/HandshakeCheck.hpp"

#include "sio/server/QueryString.hpp"

namespace sio::srv {

std::optional<HandshakeRefusal> CheckHandshake(std::string_view method, bool isUpgrade, std::string_view query) {
  // The first failing check decides the answer: a POST with transport=polling gets code 0, not 2.
  // A missing transport compares unequal and is refused too.
  if (QueryValue(query, "transport") != "websocket") return HandshakeRefusal{0, "Transport unknown"};
  if (QueryValue(query, "sid")) return HandshakeRefusal{1, "Session ID unknown"};
  if (method != "GET") return HandshakeRefusal{2, "Bad handshake method"};
  if (!isUpgrade) return HandshakeRefusal{3, "Bad request"};
  if (QueryValue(query, "EIO") != "4") return HandshakeRefusal{5, "Unsupported protocol version"};
  return std::nullopt;
}

bool IsWebSocketKey(std::string_view key) {
  // The size test must come first: substr(22) throws on a shorter key.
  if (key.size() != 24 || key.substr(22) != "==") return false;
  for (char c : key.substr(0, 22)) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!letter) return false;
  }
  return true;
}

// Code 3 gives {"code":3,"message":"Bad request"}, the code an unquoted number.
std::string RefusalBody(const HandshakeRefusal& refusal) {
  // The messages are our own constants: nothing to escape.
  return "{\"code\":" + std::to_string(refusal.code) + ",\"message\":\"" + refusal.message + "\"}";
}

}  // namespace sio::srv
