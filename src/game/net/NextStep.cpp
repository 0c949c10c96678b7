#include "game/net/NextStep.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/shell/GameController.hpp"

namespace game {

void TakeNextStep(std::string_view ne) {
  const bool guest = PlayerData::ultType == PrefKeys::kLoginGuest;
  NetworkManager* network = NetworkManager::instance.Get();
  GameController* shell = GameController::gcInstance.Get();
  // While an update is forced, the configuration's step is held back like any other.
  if (network && network->HoldForUpdate(ne)) return;
  if (ne == "SP" && guest && network) {
    network->SetSPData();
  } else if (ne == "OM" && guest && shell) {
    shell->SetOMData();
  } else if (ne == "LB" && shell) {
    shell->LBData();
  } else {
    engine::Log::Debug("config: no step taken for \"" + std::string(ne) + "\" (login type \"" + PlayerData::ultType +
                       "\")");
  }
}

}  // namespace game
