#pragma once

#include <string>
#include <string_view>

namespace game {

// A network text made fit for the log: the user part of any URL ("user:password@"), the query of any
// URL (picture addresses carry signed tokens there) and the value of any JSON key that names a
// credential ("at", "token", "access_token", "password", "secret", "auth") are replaced by "***".
// For error texts of the network stack and for server-provided text; not a general sanitiser.
std::string SafeLogText(std::string_view text);

}  // namespace game
