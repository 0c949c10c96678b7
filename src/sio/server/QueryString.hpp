#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sio::srv {

// The decoded value of the first `key=value` pair for `key` in a URL query (the part after '?'),
// '+' read as a space and %XX decoded; nullopt when the key is absent. A malformed escape is
// kept as it is: the value is only ever compared, never trusted.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);

}  // namespace sio::srv
