/*
 * Splits a server URL into TLS flag, host, port and path prefix by cutting string views off the
 * text from left to right: scheme, authority, then path. A refusal is an empty optional that gives
 * no reason, and accepted parts keep the caller's spelling, with no percent-decoding or
 * lowercasing. HostHeader puts host and port together again and relies on ParseUrl having filled
 * in the port.
 */
#include "sio/client/Url.hpp"

namespace sio {
namespace {

bool IsAllDigits(std::string_view s) {
  // The cap of five digits keeps std::stoul in ParseUrl from throwing on a huge number; the range
  // check there handles the rest.
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsSafePathChar(char c) {
  // Anything that would let a URL smuggle extra request text or a query is refused.
  return static_cast<unsigned char>(c) > 0x20 && c != 0x7f && c != '?' && c != '#' && c != '\\';
}

}  // namespace

std::string Url::HostHeader() const {
  const bool ipv6 = host.find(':') != std::string::npos;
  std::string h = ipv6 ? "[" + host + "]" : host;
  if (port != (tls ? "443" : "80")) h += ":" + port;
  return h;
}

std::optional<Url> ParseUrl(std::string_view text) {
  Url url;
  std::string_view rest;
  struct Scheme {
    std::string_view prefix;
    bool tls;
  };
  constexpr Scheme kSchemes[] = {{"http://", false}, {"ws://", false}, {"https://", true}, {"wss://", true}};
  for (const Scheme& scheme : kSchemes) {
    if (text.substr(0, scheme.prefix.size()) == scheme.prefix) {
      url.tls = scheme.tls;
      rest = text.substr(scheme.prefix.size());
      break;
    }
  }
  if (rest.empty()) return std::nullopt;

  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else {
    // The first colon splits, so an IPv6 literal without brackets fails: "::1" leaves an empty
    // host, "fe80::1" leaves the port ":1".
    const std::size_t colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
  }
  if (url.host.empty()) return std::nullopt;
  for (char c : url.host)
    if (!IsSafePathChar(c) || c == '/' || c == '[' || c == ']') return std::nullopt;
  if (!port.empty()) {
    if (!IsAllDigits(port) || std::stoul(std::string(port)) == 0 || std::stoul(std::string(port)) > 65535)
      return std::nullopt;
    url.port = std::string(port);
  } else {
    url.port = url.tls ? "443" : "80";
  }

  for (char c : path)
    if (!IsSafePathChar(c)) return std::nullopt;
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  url.prefix = std::string(path);
  return url;
}

}  // namespace sio
