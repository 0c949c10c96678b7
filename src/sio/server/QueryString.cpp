/*
 * Looks up one key in a raw URL query. Pairs are split at '&' and '=' before Decode() runs, so an
 * escaped %26 or %3D stays part of its key or value.
 */
#include "sio/server/QueryString.hpp"

namespace sio::srv {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, which is '/'.
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    // Without '=', eq is npos and substr() takes the whole pair: `flag` matches the key "flag" and
    // yields an empty string, not nullopt.
    if (Decode(pair.substr(0, eq)) != key) continue;
    return eq == std::string_view::npos ? std::string{} : Decode(pair.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace sio::srv
