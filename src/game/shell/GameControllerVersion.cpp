// The shell's version and connectivity screens: the update prompt and the no-internet panel's
// operations. The maintenance screens are in GameControllerMaintenance.cpp.
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/shell/GameController.hpp"
#include "game/shell/ShellSettings.hpp"

namespace game {
namespace {

constexpr std::string_view kUpdateText = "- Update game to improve your experience!";

void SetActiveAt(const engine::Ref<engine::GameObject>& root, std::string_view path, bool active) {
  if (engine::GameObject* object = root ? root->Find(path) : nullptr) {
    object->SetActive(active);
  } else {
    engine::Log::Debug("shell: no \"" + std::string(path) + "\" below the update prompt");
  }
}

}  // namespace

void GameController::VersionCanvasOpen(bool fu, bool upv) {
  Show(versionPanel);
  if (fu) {
    isFUTrue = true;
    // Nothing the connecting panel waits for will come: it would cover the prompt for good.
    Hide(connectingPanel);
    SetActiveAt(versionPanel, "BgImage/UpdateNow", true);
    SetActiveAt(versionPanel, "BgImage/UpdateLatter", true);
  }
  if (upv) {
    SetActiveAt(versionPanel, "BgImage/UpdateNow", true);
    SetActiveAt(versionPanel, "BgImage/UpdateLatter", true);
  }
  SetChildText(versionPanel, "BgImage/Content", kUpdateText);
}

void GameController::UpdateGameNow() { OpenStorePage(); }

void GameController::UpdateGameLatter() { Hide(versionPanel); }

// Hiding the panel also ends the connection check; StopInternetCheck alone leaves the panel up.
void GameController::CloseInternetPanel() {
  Hide(internetConPanel);
  StopInternetCheck();
}

void GameController::StopInternetCheck() {
  if (NetworkManager* network = NetworkManager::instance.Get()) network->StopCheckInternetConnection();
}

}  // namespace game
