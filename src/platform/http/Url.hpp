#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

// An http or https URL split for a request: no user info, fragments dropped. IPv6 literals in
// brackets. Not a general URL parser; enough for GETs to servers we know.
struct Url {
  bool tls = false;
  std::string host;    // without brackets
  std::string port;    // always set: the scheme's default when absent
  std::string target;  // path and query, "/" when empty

  // The Host header: the port only when it is not the scheme's default.
  std::string HostHeader() const;
};

std::optional<Url> ParseUrl(std::string_view text);

}  // namespace http
