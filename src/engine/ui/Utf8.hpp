#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Text helpers that count code points, not bytes, for what a person types. Malformed input is
// handled byte by byte, never read past its end.

// Bytes of the code point starting at text[pos] (1 for a stray or truncated byte).
std::size_t CodePointLength(std::string_view text, std::size_t pos);
std::size_t CodePointCount(std::string_view text);
// Removes the last code point; does nothing on empty text.
void PopBack(std::string& text);
// The longest prefix holding at most count code points.
std::string_view Prefix(std::string_view text, std::size_t count);

}  // namespace engine::utf8
