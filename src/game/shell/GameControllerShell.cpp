// The shell's side of what the parts below it reach it for (the Shell interface): the screens they
// work on, the video-ad component, and the reactions to the network manager's events.
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/net/NetEvents.hpp"
#include "game/present/VideoAdManager.hpp"
#include "game/shell/GameController.hpp"

namespace game {

const engine::Ref<engine::GameObject>& GameController::Entry(ShellScreen screen) const {
  switch (screen) {
    case ShellScreen::Home: return homePanel;
    case ShellScreen::Playing: return playingScreen;
    case ShellScreen::MultiplayerPlaying: return multiplayerPlayingScreen;
    case ShellScreen::GameOver: return gameoverPanel;
    case ShellScreen::PopUp: return popUP;
    case ShellScreen::Board: return board;
    case ShellScreen::Connecting: return connectingPanel;
    case ShellScreen::RewardAd: return rewardAdPanel;
  }
  static const engine::Ref<engine::GameObject> kNone;
  return kNone;
}

bool GameController::PlayRewardedVideo() {
  VideoAdManager* video = VideoAds();
  if (!video) return false;
  video->ShowRewardedAd();
  return true;
}

void GameController::RewardVideoArrived() {
  if (VideoAdManager* video = VideoAds()) video->RewardArrived();
}

namespace {

// Home without the sign-in that a return home usually starts: over a lost connection it would
// only check again and, failing, stack a second no-internet panel, or, passing, reconnect behind
// the panel's back. The way back is "ReConnect", offered once the server answers.
void HomeAfterLoss(GameController& shell) {
  GameController::Hide(shell.multiplayerPlayingScreen);
  GameController::Show(shell.homePanel);
  shell.ReturnHome();
  shell.ResetBoardColorSelectionMenu();
}

void OnNetEvent(NetEvent event, std::string_view detail) {
  GameController* shell = GameController::gcInstance.Get();
  switch (event) {
    case NetEvent::Lost:
      if (!shell) {
        engine::Log::Debug("network: screens not reset after the connection loss: no shell");
        return;
      }
      HomeAfterLoss(*shell);
      return;
    case NetEvent::ReConnect:
      if (!shell) return;
      shell->TwoPlayerOnline();
      shell->CloseLeaderboard();
      return;
    case NetEvent::Connected:
    case NetEvent::HandlerFailed:
      // The connection's own state and the failed handler's log line say all there is.
      (void)detail;
      return;
  }
}

}  // namespace

void ListenToNetAsShell() { ListenToNet(OnNetEvent); }

}  // namespace game
