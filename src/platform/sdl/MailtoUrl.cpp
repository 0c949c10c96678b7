/*
 * Compose picks the heading, normalises line breaks, then encodes each field, in that order, so
 * the breaks themselves end up as %0D%0A.
 */
#include "platform/sdl/MailtoUrl.hpp"

namespace platform::sdl {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Every CR is dropped and each LF becomes CR LF, so "a\nb" and "a\r\nb" give the same text with no
// doubled CR.
std::string MailLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += "\r\n";
    else out += text[i];
  }
  return out;
}

}  // namespace

std::string MailtoUrl::Encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Unsigned keeps bytes from 0x80 up from giving a negative table index; C3 A9 becomes %C3%A9.
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string MailtoUrl::Compose(std::string_view subject, std::string_view title, std::string_view body) {
  const std::string_view heading = subject.empty() ? title : subject;
  std::string url = "mailto:";
  // The first field written takes the question mark, so a body without a heading still starts with
  // "?body=".
  char separator = '?';
  if (!heading.empty()) {
    url += separator + std::string("subject=") + Encode(MailLineBreaks(heading));
    separator = '&';
  }
  if (!body.empty()) url += separator + std::string("body=") + Encode(MailLineBreaks(body));
  return url;
}

}  // namespace platform::sdl
