#pragma once

#include <string>

namespace app {

// The assets folder to use when none is given: the one next to the executable (an installed
// game), else the source tree's folder the program was built from. Empty when neither has scenes.
std::string DefaultAssetsFolder(const char* argv0);

}  // namespace app
