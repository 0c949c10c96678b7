/*
 * Tells whether a name would look empty on screen by walking it one code point at a time and
 * stopping at the first that shows. An empty name is blank too, as the loop never runs.
 */
#include "game/profile/BlankName.hpp"

#include <cstddef>
#include <cstdint>

#include "engine/ui/Utf8.hpp"

namespace game {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// The code point of one UTF-8 sequence; a stray byte reads as the replacement character, which
// shows.
std::uint32_t Decode(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1) return lead < 0x80 ? lead : kReplacement;
  // The lead byte keeps its payload bits and each following byte adds six: C2 A0 gives 2, then 2 *
  // 64 + 32 = 0xA0, a no-break space.
  std::uint32_t value = bytes.size() == 2 ? lead & 0x1Fu : bytes.size() == 3 ? lead & 0x0Fu : lead & 0x07u;
  for (std::size_t i = 1; i < bytes.size(); ++i) value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
  return value;
}

// Covers spaces, control and zero-width characters, and fillers such as U+3164 that count as
// letters yet draw nothing.
bool ShowsNothing(std::uint32_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0xAD || c == 0x034F ||
         c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 ||
         c == 0xFEFF || c == 0xFFA0 || (c >= 0xE0000 && c <= 0xE007F);
}

}  // namespace

bool IsBlankName(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t length = engine::utf8::CodePointLength(name, pos);
    if (!ShowsNothing(Decode(name.substr(pos, length)))) return false;
    pos += length;
  }
  return true;
}

}  // namespace game
