#pragma once

#include <string>
#include <string_view>

namespace base {

// `text` as it may go into a log line when a client (or any outsider) chose it: a backslash, a
// double quote and every control character become escapes (\\, \", \n, \r, \t, else \xNN, DEL
// included), so a newline cannot forge a line of its own and an escape sequence cannot reach a
// terminal. Bytes from 0x80 up stay as they are: names in UTF-8 read as written. Not for
// reading back.
inline std::string Escaped(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace base
