/*
 * Splits a URL into the parts a request needs and builds the Host header from them. ParseUrl cuts
 * the text from the left, scheme, authority, then target, and returns nothing as soon as a part is
 * unacceptable. Defaults are filled in last, once every check has passed.
 */
#include "platform/http/Url.hpp"

namespace http {
namespace {

bool IsPort(std::string_view s) {
  // Five digits at most keep the value at 99999 or below, so it cannot overflow; the range check
  // then refuses 0 and 65536.
  if (s.empty() || s.size() > 5) return false;
  unsigned value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value > 0 && value <= 65535;
}

// Anything that could end the request line early or smuggle a header is refused.
bool IsSafe(char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; }

}  // namespace

std::string Url::HostHeader() const {
  // ParseUrl leaves a colon in the host only for a bracketed literal, so a colon means the
  // brackets must be put back.
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != (tls ? "443" : "80")) h += ":" + port;
  return h;
}

std::optional<Url> ParseUrl(std::string_view text) {
  Url url;
  if (text.substr(0, 7) == "http://") {
    text.remove_prefix(7);
  } else if (text.substr(0, 8) == "https://") {
    url.tls = true;
    text.remove_prefix(8);
  } else {
    return std::nullopt;
  }
  text = text.substr(0, text.find('#'));
  const std::size_t end = text.find_first_of("/?");
  std::string_view authority = text.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view{} : text.substr(end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view port;
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The length leaves out both brackets: in "[abc]:81" the closing one is at 4, so 3 characters
    // are taken.
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (!IsPort(port)) return std::nullopt;
    }
  } else {
    const std::size_t colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      // An empty port, as in "game:", is refused here, and so is "game:1:2", whose port text is
      // "1:2".
      if (!IsPort(port)) return std::nullopt;
    }
  }
  if (url.host.empty()) return std::nullopt;
  for (char c : url.host)
    if (!IsSafe(c) || c == '/' || c == '[' || c == ']') return std::nullopt;
  for (char c : target)
    if (!IsSafe(c)) return std::nullopt;
  url.port = port.empty() ? (url.tls ? "443" : "80") : std::string(port);
  url.target = target.empty() ? "/" : std::string(target);
  if (url.target.front() == '?') url.target.insert(url.target.begin(), '/');
  return url;
}

}  // namespace http
