#include "engine/ui/Utf8.hpp"

namespace engine::utf8 {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length announced by a lead byte; 1 for anything that cannot start a sequence.
std::size_t AnnouncedLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::size_t CodePointLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const std::size_t length = AnnouncedLength(static_cast<unsigned char>(text[pos]));
  if (pos + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 1;
  return length;
}

std::size_t CodePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += CodePointLength(text, pos)) ++count;
  return count;
}

void PopBack(std::string& text) {
  if (text.empty()) return;
  // Walk back over at most three continuation bytes to a lead byte whose sequence ends here.
  std::size_t start = text.size() - 1;
  for (std::size_t back = 0; back < 3 && start > 0 && IsContinuation(static_cast<unsigned char>(text[start]));
       ++back)
    --start;
  if (CodePointLength(text, start) != text.size() - start) start = text.size() - 1;
  text.erase(start);
}

std::string_view Prefix(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += CodePointLength(text, pos);
  return text.substr(0, pos);
}

}  // namespace engine::utf8
