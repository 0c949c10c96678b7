/*
 * Builds a mailto link by normalising line breaks, then percent-encoding each field.
 */
#include "platform/sdl/MailtoUrl.hpp"

#include "base/UrlQuery.hpp"

namespace platform::sdl {
namespace {

// Dropping every CR before expanding LF gives "a\r\nb" and "a\nb" the same result, with no doubled
// CR.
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

std::string MailtoUrl::Encode(std::string_view text) { return base::QueryValue(text); }

std::string MailtoUrl::Compose(std::string_view subject, std::string_view title, std::string_view body) {
  const std::string_view heading = subject.empty() ? title : subject;
  std::string url = "mailto:";
  // The first field present takes '?', so a body without a heading still starts the query
  // properly.
  char separator = '?';
  if (!heading.empty()) {
    url += separator + std::string("subject=") + Encode(MailLineBreaks(heading));
    separator = '&';
  }
  if (!body.empty()) url += separator + std::string("body=") + Encode(MailLineBreaks(body));
  return url;
}

}  // namespace platform::sdl
