#pragma once

#include <optional>
#include <string_view>

#include "base/Url.hpp"

namespace sio {

// The server URL the client opens its WebSocket to: `http://host:port/prefix`, `https://...`, or
// the ws/wss spellings; no query and no fragment, since the client builds its own query on the
// prefix (Url::Prefix). base/Url.hpp has the rest.
using Url = base::Url;

inline std::optional<Url> ParseUrl(std::string_view text) {
  return base::ParseUrl(text, base::UrlRules{.https = true, .webSocket = true, .query = false});
}

}  // namespace sio
