#pragma once

#include <string_view>

#include "game/Shell.hpp"

namespace game {

// The shell a message's follow-up `what` runs on; with none registered the message is abandoned
// there, with a MessageError "no shell for <what>".
Shell& ShellFor(std::string_view what);

}  // namespace game
