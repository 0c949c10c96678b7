/*
 * Masks credentials in two passes, first inside URLs, then in JSON-style key and value pairs. Both
 * passes copy the text from left to right into a new string and keep what does not match. The scan
 * is purely textual and needs no well-formed JSON, so it also works on fragments and error
 * messages.
 */
#include "game/net/SafeLogText.hpp"

#include <array>
#include <cctype>

namespace game {

namespace {

constexpr std::string_view kMask = "***";
constexpr std::array<std::string_view, 6> kSecretKeys = {"at", "token", "access_token", "password", "secret", "auth"};

// The cast is needed because isspace is undefined for a negative char. Quotes end a URL, so one
// inside a JSON string does not swallow the text behind it.
bool EndsUrl(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>' || c == ',' ||
         c == ')' || c == ']' || c == '}';
}

// Masks userinfo and query of every "scheme://..." in the text.
std::string MaskUrls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t mark = text.find("://", i);
    if (mark == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, mark + 3 - i));
    std::size_t end = mark + 3;
    while (end < text.size() && !EndsUrl(text[end])) ++end;
    std::string_view rest = text.substr(mark + 3, end - mark - 3);
    const std::size_t slash = rest.find_first_of("/?#");
    // Only the part before the first '/', '?' or '#' is searched, so the '@' in "h/a@b" stays. The
    // last '@' counts, which covers a password containing one. A rest of "u:p@h/a?k=1" comes out
    // as "***@h/a?***".
    const std::size_t at = rest.substr(0, slash).rfind('@');
    if (at != std::string_view::npos) {
      out.append(kMask);
      out.push_back('@');
      rest.remove_prefix(at + 1);
    }
    const std::size_t query = rest.find('?');
    if (query != std::string_view::npos) {
      out.append(rest.substr(0, query + 1));
      out.append(kMask);
    } else {
      out.append(rest);
    }
    i = end;
  }
  return out;
}

// Masks the string value of "key": "value" for the credential keys.
std::string MaskJsonSecrets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool masked = false;
    if (text[i] == '"') {
      for (std::string_view key : kSecretKeys) {
        const std::size_t keyEnd = i + 1 + key.size();
        // The closing quote must follow the name directly, so "at" does not match "attempt".
        if (keyEnd >= text.size() || text.compare(i + 1, key.size(), key) != 0 || text[keyEnd] != '"') continue;
        std::size_t j = keyEnd + 1;
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j >= text.size() || text[j] != ':') continue;
        ++j;
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j >= text.size() || text[j] != '"') continue;
        // A backslash is skipped together with the next character, so an escaped quote does not
        // end the value. Without a closing quote the rest of the text is masked.
        std::size_t close = j + 1;
        while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
        out.append(text, i, j + 1 - i);
        out.append(kMask);
        out.push_back('"');
        i = close + 1;
        masked = true;
        break;
      }
    }
    if (!masked) out.push_back(text[i++]);
  }
  return out;
}

}  // namespace

std::string SafeLogText(std::string_view text) { return MaskJsonSecrets(MaskUrls(text)); }

}  // namespace game
