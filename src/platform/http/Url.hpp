#pragma once

#include <optional>
#include <string_view>

#include "base/Url.hpp"

namespace http {

// An http or https URL for a GET: the query kept, a fragment dropped (base/Url.hpp has the rest).
using Url = base::Url;

inline std::optional<Url> ParseUrl(std::string_view text) { return base::ParseUrl(text, base::UrlRules{}); }

}  // namespace http
