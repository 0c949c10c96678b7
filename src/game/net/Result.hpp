#pragma once

#include <string>

namespace game {

// A user's match record ("result": wins, losses, ties as text), mapped by ObjectExtensions::ToObject.
// The field names are the server's keys, exactly; absent text is empty.
struct Result {
  std::string win;
  std::string lose;
  std::string tie;
};

}  // namespace game
