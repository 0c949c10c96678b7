/*
 * Supplies the default clock: system time rounded down to whole seconds.
 */
#include "server/store/StoreSettings.hpp"

namespace server {

WallClock SystemWallClock() {
  return [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
}

}  // namespace server
