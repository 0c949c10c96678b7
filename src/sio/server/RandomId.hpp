#pragma once

#include <optional>
#include <string>

namespace sio::srv {

// A 20-character URL-safe id from 120 bits of the system's cryptographic generator, like the
// official server's session and socket ids: a peer cannot guess another's. Empty optional only
// if the generator fails, which the caller treats as a refused connection.
std::optional<std::string> RandomId();

}  // namespace sio::srv
