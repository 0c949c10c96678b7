#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sio {

// The parts of a server URL the client needs to open its WebSocket: `http://host:port/prefix`,
// `https://...`, or the ws/wss spellings. Not a general URL parser: no user info, no query, no
// fragment (the client builds its own query). IPv6 literals go in brackets.
struct Url {
  bool tls = false;
  std::string host;    // without brackets
  std::string port;    // always set: the scheme's default when absent
  std::string prefix;  // path before the Socket.IO path, without a trailing '/', may be empty

  // The Host header: the port only when it is not the scheme's default.
  std::string HostHeader() const;
};

std::optional<Url> ParseUrl(std::string_view text);

}  // namespace sio
