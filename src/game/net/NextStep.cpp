#include "game/net/NextStep.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"

namespace game {

void TakeNextStep(std::string_view ne) {
  std::string tag(ne);
  for (std::size_t at = tag.find("FB"); at != std::string::npos; at = tag.find("FB")) tag.erase(at, 2);
  engine::Log::Debug("config: next step \"" + tag + "\" not taken");
}

}  // namespace game
