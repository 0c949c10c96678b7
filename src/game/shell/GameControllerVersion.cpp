// The shell's version, maintenance and connectivity screens: the update prompt, the maintenance
// notice and maintenance screen with their countdowns, and the no-internet panel's operations.
#include <string>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "engine/ui/Text.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/shell/GameController.hpp"
#include "game/shell/ShellSettings.hpp"
#include "game/shell/TimeSpanText.hpp"

namespace game {
namespace {

constexpr std::string_view kUpdateText = "- Update game to improve your experience!";

// Returns null after logging when the root, the path or the Text component is missing; the callers
// accept that and leave the screen without the text.
engine::Text* TextAt(const engine::Ref<engine::GameObject>& root, std::string_view path) {
  engine::GameObject* object = root ? root->Find(path) : nullptr;
  auto* label = object ? object->GetComponent<engine::Text>() : nullptr;
  if (!label) engine::Log::Debug("shell: no text widget at \"" + std::string(path) + "\"");
  return label;
}

void SetActiveAt(const engine::Ref<engine::GameObject>& root, std::string_view path, bool active) {
  if (engine::GameObject* object = root ? root->Find(path) : nullptr) {
    object->SetActive(active);
  } else {
    engine::Log::Debug("shell: no \"" + std::string(path) + "\" below the update prompt");
  }
}

}  // namespace

// With neither flag set, the panel opens and the two buttons stay as they were. isFUTrue is set
// only by fu and is not reset here.
void GameController::VersionCanvasOpen(bool fu, bool upv) {
  Show(versionPanel);
  if (fu) {
    isFUTrue = true;
    SetActiveAt(versionPanel, "BgImage/UpdateNow", true);
    SetActiveAt(versionPanel, "BgImage/UpdateLatter", true);
  }
  if (upv) {
    SetActiveAt(versionPanel, "BgImage/UpdateNow", true);
    SetActiveAt(versionPanel, "BgImage/UpdateLatter", true);
  }
  if (engine::Text* content = TextAt(versionPanel, "BgImage/Content")) content->text = std::string(kUpdateText);
}

void GameController::UpdateGameNow() { OpenStorePage(); }

void GameController::UpdateGameLatter() { Hide(versionPanel); }

void GameController::DisplayMMMessage(int timeLeft, std::string_view msgText) {
  Show(MMstartAfterCanvas);
  // The message is copied into a string because the coroutine runs on after this call returns,
  // when the view may no longer be valid.
  StartCoroutine(DMMNTimer(timeLeft, std::string(msgText), TextAt(MMstartAfterCanvas, "Panel/Text")));
}

// The maintenance notice is only a warning; its button lets the user go on playing until the
// maintenance itself locks the game.
void GameController::CloseMMMessage() { Hide(MMstartAfterCanvas); }

void GameController::MMScreenOpen(int timeLeft, std::string_view msgText) {
  Show(maintenanceCanvas);
  StartCoroutine(MaintanceMScreenOpen(timeLeft, std::string(msgText), TextAt(maintenanceCanvas, "Panel/Text")));
}

// Counts first and writes after, so the starting value is not shown: t = 3 writes 00:00:02,
// 00:00:01 and 00:00:00 a second apart, then ends. A start of zero or less writes nothing.
engine::Routine GameController::DMMNTimer(int t, std::string msg, engine::Ref<engine::Text> mObj) {
  for (;;) {
    --t;
    if (t < 0) co_return;
    // The label is tested on each tick because it can disappear while the routine waits; the count
    // then goes on without output.
    if (mObj) mObj->text = msg + TimeSpanText(t);
    co_await engine::Wait{1.0};
  }
}

// Not a coroutine itself: it hands back DMMNTimer's routine, so both maintenance screens share one
// countdown.
engine::Routine GameController::MaintanceMScreenOpen(int t, std::string msg, engine::Ref<engine::Text> mObj) {
  return DMMNTimer(t, std::move(msg), std::move(mObj));
}

// Hiding the panel also ends the connection check; StopInternetCheck alone leaves the panel up.
void GameController::CloseInternetPanel() {
  Hide(internetConPanel);
  StopInternetCheck();
}

void GameController::StopInternetCheck() {
  if (NetworkManager* network = NetworkManager::instance.Get()) network->StopCheckInternetConnection();
}

}  // namespace game
