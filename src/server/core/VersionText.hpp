#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace server {

// Client versions as the client announces them in "VC": dotted decimal numbers ("1.0", "2.10.1"),
// compared number by number, missing parts counting as 0 ("1" equals "1.0").
std::optional<std::vector<unsigned>> ParseVersion(std::string_view text);
// <0, 0, >0 like strcmp; both must parse (an unparsable text sorts below every version).
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace server
