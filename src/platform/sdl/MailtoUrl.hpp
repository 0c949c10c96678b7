#pragma once

#include <string>
#include <string_view>

namespace platform::sdl {

// The desktop's share sheet is the mail program: a share becomes a mailto: link with the subject
// and body filled in. The chooser title has no place in a mail; it stands in for the subject only
// when the game gives none. Everything is percent-encoded byte by byte (UTF-8 stays UTF-8), with
// line breaks as CR LF as mail wants them.
class MailtoUrl {
 public:
  static std::string Compose(std::string_view subject, std::string_view title, std::string_view body);
  // RFC 3986 percent-encoding: only unreserved characters are left as they are.
  static std::string Encode(std::string_view text);
};

}  // namespace platform::sdl
