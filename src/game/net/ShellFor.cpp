/*
 * Returns the current shell by reference, or throws MessageError when there is none.
 */
#include "game/net/ShellFor.hpp"

#include <string>

#include "game/net/MessageError.hpp"

namespace game {

Shell& ShellFor(std::string_view what) {
  Shell* shell = Shell::Current();
  if (!shell) throw MessageError("no shell for " + std::string(what));
  return *shell;
}

}  // namespace game
