#include "server/store/ProfileRules.hpp"

#include <cstdint>

namespace server {
namespace {

constexpr std::size_t kMaxNameChars = 20;
constexpr std::size_t kMaxSocialPictureBytes = 512;
constexpr std::size_t kMaxWireId = 64;
constexpr std::size_t kMaxLoginKey = 128;
constexpr int kAvatarCount = 30;

// Decodes one UTF-8 sequence at text[pos]; returns its code point and advances pos, or nothing for
// a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + extra >= text.size()) {
    return std::nullopt;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += extra + 1;
  return cp;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Characters a name shown to everyone must not carry: controls, the bidi embeddings, overrides and
// isolates (which turn the text around them, on every leaderboard it is shown on), and the
// invisible tag characters.
bool IsHiddenInName(char32_t cp) {
  return IsControl(cp) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
         (cp >= 0xE0000 && cp <= 0xE007F);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Unicode white space that a name must not begin or end with.
bool IsSpace(char32_t cp) {
  return cp == ' ' || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF || cp == '\t' ||
         cp == '\n' || cp == '\r' || cp == '\v' || cp == '\f';
}

// Valid UTF-8 with no control characters; counts code points.
std::optional<std::size_t> CleanTextLength(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto cp = NextCodePoint(text, pos);
    if (!cp || IsControl(*cp)) {
      return std::nullopt;
    }
    ++count;
  }
  return count;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!NextCodePoint(text, pos)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> CleanUserName(std::string_view raw) {
  if (!IsValidUtf8(raw)) {
    return std::nullopt;
  }
  // White space controls (a tab, a line break) become a space; other hidden characters go.
  std::string shown;
  shown.reserve(raw.size());
  for (std::size_t pos = 0; pos < raw.size();) {
    const char32_t cp = *NextCodePoint(raw, pos);
    if (cp == '\t' || cp == '\n' || cp == '\r' || cp == '\v' || cp == '\f') {
      shown += ' ';
    } else if (!IsHiddenInName(cp)) {
      AppendUtf8(shown, cp);
    }
  }
  // Trim white space code points at both ends (ASCII and Unicode spaces alike).
  std::size_t begin = 0;
  std::size_t end = shown.size();
  std::size_t pos = 0;
  bool seenContent = false;
  while (pos < shown.size()) {
    const char32_t cp = *NextCodePoint(shown, pos);
    if (IsSpace(cp)) {
      if (!seenContent) {
        begin = pos;
      }
    } else {
      seenContent = true;
      end = pos;
    }
  }
  if (!seenContent) {
    return std::nullopt;
  }
  const std::string_view trimmed = std::string_view(shown).substr(begin, end - begin);
  const auto length = CleanTextLength(trimmed);
  if (!length || *length < 1 || *length > kMaxNameChars) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

bool IsAvatarPicture(std::string_view pp) {
  if (pp.empty() || pp.size() > 2 || pp.front() == '0') {
    return false;
  }
  int value = 0;
  for (char c : pp) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= kAvatarCount;
}

bool IsSocialPicture(std::string_view pp) {
  constexpr std::string_view kScheme = "https://";
  if (pp.size() > kMaxSocialPictureBytes || pp.size() <= kScheme.size() || pp.substr(0, kScheme.size()) != kScheme) {
    return false;
  }
  for (char c : pp) {
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') {
      return false;
    }
  }
  // A host: the authority up to the first '/', '?' or '#' must hold something besides user info and
  // port.
  std::string_view rest = pp.substr(kScheme.size());
  const std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  if (!host.empty() && host.front() != '[') {
    host = host.substr(0, host.find(':'));
  }
  return !host.empty();
}

bool IsPictureFor(std::string_view loginType, std::string_view pp) {
  if (loginType == "Guest") {
    return IsAvatarPicture(pp);
  }
  if (loginType == "FB") {
    return IsSocialPicture(pp) || IsAvatarPicture(pp);
  }
  return false;
}

bool IsWireId(std::string_view id) {
  if (id.empty() || id.size() > kMaxWireId) {
    return false;
  }
  for (char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) {
      return false;
    }
  }
  return true;
}

bool IsCleanText(std::string_view text, std::size_t maxBytes) {
  return !text.empty() && text.size() <= maxBytes && CleanTextLength(text).has_value();
}

bool IsLoginKey(std::string_view key) { return IsCleanText(key, kMaxLoginKey); }

}  // namespace server
