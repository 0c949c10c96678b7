// The shell's maintenance screens: the notice of a coming maintenance ("MMStartAfter") and the
// maintenance screen ("MaintenanceCanvas"), each with its countdown. The server lets a running
// online match finish, so neither covers one: they wait for the return home. The maintenance
// screen closes by itself when its countdown ends, and the game signs in again.
#include <cmath>
#include <string>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Text.hpp"
#include "game/present/AdManager.hpp"
#include "game/shell/GameController.hpp"
#include "game/shell/TimeSpanText.hpp"

namespace game {
namespace {

engine::Text* TextAt(const engine::Ref<engine::GameObject>& root, std::string_view path) {
  engine::GameObject* object = root ? root->Find(path) : nullptr;
  auto* label = object ? object->GetComponent<engine::Text>() : nullptr;
  if (!label) engine::Log::Debug("shell: no text widget at \"" + std::string(path) + "\"");
  return label;
}

engine::Clock::Micros Now() { return engine::Engine::Current()->clock.Now(); }

// One step of a countdown: the next second's text, false once it is over.
bool CountdownTick(int& t, const std::string& msg, const engine::Ref<engine::Text>& mObj) {
  --t;
  if (t < 0) return false;
  if (mObj) mObj->text = CountdownText(msg, t);
  return true;
}

}  // namespace

void GameController::DisplayMMMessage(int timeLeft, std::string_view msgText) {
  if (onlineMatchOn_) {
    engine::Log::Debug("shell: the maintenance notice waits for the running match to end");
    deferredNotice_ = DeferredMaintenance{Now() + engine::Clock::FromSeconds(timeLeft), std::string(msgText)};
    return;
  }
  Show(MMstartAfterCanvas);
  StartCoroutine(DMMNTimer(timeLeft, std::string(msgText), TextAt(MMstartAfterCanvas, "Panel/Text")));
}

// The maintenance notice is only a warning; its button lets the user go on playing until the
// maintenance itself locks the game.
void GameController::CloseMMMessage() { Hide(MMstartAfterCanvas); }

void GameController::MMScreenOpen(int timeLeft, std::string_view msgText) {
  if (onlineMatchOn_) {
    engine::Log::Debug("shell: the maintenance screen waits for the running match to end");
    deferredScreen_ = DeferredMaintenance{Now() + engine::Clock::FromSeconds(timeLeft), std::string(msgText)};
    return;
  }
  // The server has closed the lobby: a user on its way to a match would wait there for nothing.
  LeaveLobby();
  Show(maintenanceCanvas);
  // One countdown closes the screen: a newer message replaces the older one's.
  if (maintenanceCountdown_.Running()) StopCoroutine(maintenanceCountdown_);
  maintenanceCountdown_ =
      StartCoroutine(MaintanceMScreenOpen(timeLeft, std::string(msgText), TextAt(maintenanceCanvas, "Panel/Text")));
}

engine::Routine GameController::DMMNTimer(int t, std::string msg, engine::Ref<engine::Text> mObj) {
  while (CountdownTick(t, msg, mObj)) co_await engine::Wait{1.0};
}

engine::Routine GameController::MaintanceMScreenOpen(int t, std::string msg, engine::Ref<engine::Text> mObj) {
  while (CountdownTick(t, msg, mObj)) co_await engine::Wait{1.0};
  EndMaintenanceScreen();
}

void GameController::EndMaintenanceScreen() {
  Hide(maintenanceCanvas);
  SignInAgain();
}

void GameController::OpenDeferredMaintenance() {
  // Whole seconds still to go, rounded up so the screen never ends before the server's window.
  auto left = [](const DeferredMaintenance& deferred) {
    return static_cast<int>(std::ceil(engine::Clock::ToSeconds(deferred.due - Now())));
  };
  if (deferredNotice_) {
    const DeferredMaintenance notice = *std::exchange(deferredNotice_, std::nullopt);
    if (const int seconds = left(notice); seconds > 0) DisplayMMMessage(seconds, notice.text);
  }
  if (deferredScreen_) {
    const DeferredMaintenance screen = *std::exchange(deferredScreen_, std::nullopt);
    if (const int seconds = left(screen); seconds > 0) MMScreenOpen(seconds, screen.text);
    else engine::Log::Debug("shell: the maintenance ended during the match; its screen is not shown");
  }
}

void GameController::LeaveLobby() {
  const bool inLobby = IsShown(connectingPanel) || IsShown(SelectPlayerColorPanel) || IsShown(selectRoomPanel) ||
                       IsShown(matchDetailsPanel) || IsShown(notEnoughWingsPanel);
  // The friend panels lie over the room panel, so they are part of the lobby it names.
  CloseFriendPanels();
  if (!inLobby) return;
  CancelWaitForJoin();
  Hide(connectingPanel);
  Hide(SelectPlayerColorPanel);
  Hide(selectRoomPanel);
  Hide(matchDetailsPanel);
  Hide(notEnoughWingsPanel);
  ResetBoardColorSelectionMenu();
  if (adManagerIns) adManagerIns->HideBanner();
  Show(homePanel);
}

}  // namespace game
