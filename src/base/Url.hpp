#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// An http, https, ws or wss address split for a request: the game's HTTP GETs, the Socket.IO
// client's WebSocket and the server's calls to a verifier all read their addresses with this one
// parser. No user info; IPv6 literals in brackets; a port from 1 to 65535; nothing that could end
// a request line early or smuggle a header (spaces, control characters). What a caller takes
// beyond that (which schemes, whether a query) is its UrlRules.
//
// Not a general URL parser: no percent-decoding, no relative addresses, schemes in lower case.
struct Url {
  bool tls = false;
  std::string host;    // without brackets
  std::string port;    // always set: the scheme's default when absent
  std::string target;  // path and query, "/" when empty

  // The Host header: the port only when it is not the scheme's default.
  std::string HostHeader() const {
    std::string header = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != (tls ? "443" : "80")) header += ":" + port;
    return header;
  }
  // The path with no trailing '/' (empty for the root): what goes before a path of the caller's.
  std::string Prefix() const { return target.substr(0, target.find_last_not_of('/') + 1); }
};

struct UrlRules {
  bool https = true;       // https:// (and wss:// with `webSocket`); false: plain http only
  bool webSocket = false;  // ws:// and wss:// besides http:// and https://
  // A "?query" is kept in the target and a "#fragment" dropped; false: either is refused, and a
  // backslash too, so that the address is a bare path the caller extends.
  bool query = true;
};

namespace url_detail {

inline bool IsPort(std::string_view s) {
  if (s.empty() || s.size() > 5) return false;
  unsigned value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value > 0 && value <= 65535;
}

// Anything that could end the request line early or smuggle a header is refused.
inline bool IsSafe(char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; }

}  // namespace url_detail

inline std::optional<Url> ParseUrl(std::string_view text, const UrlRules& rules) {
  struct Scheme {
    std::string_view prefix;
    bool tls;
    bool webSocket;
  };
  constexpr Scheme kSchemes[] = {
      {"http://", false, false}, {"https://", true, false}, {"ws://", false, true}, {"wss://", true, true}};
  Url url;
  bool known = false;
  for (const Scheme& scheme : kSchemes) {
    if (!text.starts_with(scheme.prefix) || (scheme.tls && !rules.https) || (scheme.webSocket && !rules.webSocket))
      continue;
    url.tls = scheme.tls;
    text.remove_prefix(scheme.prefix.size());
    known = true;
    break;
  }
  if (!known) return std::nullopt;
  if (rules.query) {
    text = text.substr(0, text.find('#'));
  } else if (text.find_first_of("?#\\") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t end = text.find_first_of("/?");
  const std::string_view authority = text.substr(0, end);
  const std::string_view target = end == std::string_view::npos ? std::string_view{} : text.substr(end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view port;
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (!url_detail::IsPort(port)) return std::nullopt;
    }
  } else {
    const std::size_t colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (!url_detail::IsPort(port)) return std::nullopt;
    }
  }
  if (url.host.empty()) return std::nullopt;
  for (char c : url.host)
    if (!url_detail::IsSafe(c) || c == '/' || c == '[' || c == ']') return std::nullopt;
  for (char c : target)
    if (!url_detail::IsSafe(c)) return std::nullopt;
  url.port = port.empty() ? (url.tls ? "443" : "80") : std::string(port);
  url.target = target.empty() ? "/" : std::string(target);
  if (url.target.front() == '?') url.target.insert(url.target.begin(), '/');
  return url;
}

}  // namespace base
