#pragma once

#include <string>
#include <string_view>

namespace base {

// `text` in double quotes, for log lines that name a file, key or path. Built by appending: g++ 12
// in Release warns falsely (-Wrestrict) on "literal" + std::string&&.
inline std::string Quoted(std::string_view text) { return std::string(1, '"').append(text).append(1, '"'); }

}  // namespace base
