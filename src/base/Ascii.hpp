#pragma once

#include <string>
#include <string_view>

namespace base {

// Character tests and case mapping of plain ASCII, the same in every locale: for protocol words,
// file endings and settings, never for text a person reads.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

}  // namespace base
