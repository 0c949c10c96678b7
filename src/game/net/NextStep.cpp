/*
 * Checks a tag against the stored login type and calls the matching request on the network manager
 * or the shell. TakeNextStep filters first, by forced update, login type and target, and then
 * hands the tag on to TakeStep, which makes the call.
 */
#include "game/net/NextStep.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "game/Shell.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"

namespace game {

void TakeStep(std::string_view step) {
  const std::string& ult = PlayerData::ultType;
  const bool guest = ult == PrefKeys::kLoginGuest;
  const bool social = ult == PrefKeys::kLoginSocial;
  NetworkManager* network = NetworkManager::instance.Get();
  Shell* shell = Shell::Current();
  if (step == "SP") {
    // With no network manager the step ends here without a log line.
    if (!network) return;
    if (guest) network->SetSPData();
    else if (social) network->SetFBSPData();
  } else if (step == "OM") {
    if (!shell) return;
    if (guest) shell->SetOMData();
    else if (social) shell->SetFBOMData();
  } else if (step == "LB") {
    if (shell) shell->LBData();
  }
}

void TakeNextStep(std::string_view ne) {
  const bool guest = PlayerData::ultType == PrefKeys::kLoginGuest;
  NetworkManager* network = NetworkManager::instance.Get();
  // While an update is forced, the configuration's step is held back like any other.
  if (network && network->HoldForUpdate(ne)) return;
  // A social login's "SP" or "OM" is logged and ends below, although TakeStep itself would act on
  // it; "LB" needs only a shell.
  const bool taken = (ne == "SP" && guest && network) || (ne == "OM" && guest && Shell::Current()) ||
                     (ne == "LB" && Shell::Current());
  if (!taken) {
    engine::Log::Debug("config: no step taken for \"" + std::string(ne) + "\" (login type \"" + PlayerData::ultType +
                       "\")");
    return;
  }
  TakeStep(ne);
}

}  // namespace game
