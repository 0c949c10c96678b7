#pragma once

#include <string_view>

namespace game {

// A name that would show as nothing: empty, or only spaces (any of Unicode's) and invisible format
// characters (zero-width marks, direction controls, tag characters). Such a name is not saved: the
// profile keeps the one it had. Not a check of what the server accepts; it cleans names itself.
bool IsBlankName(std::string_view name);

}  // namespace game
