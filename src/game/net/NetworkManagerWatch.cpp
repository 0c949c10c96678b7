// The network manager's side of a lost connection: the periodic watch while connected, the one
// reaction to a loss (whoever notices it), the wait for the server to answer again behind the
// connection-lost panel, and the buttons of the two no-internet panels.
#include <memory>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/Shell.hpp"
#include "game/net/NetEvents.hpp"
#include "game/net/NetSettings.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/NetworkManagerParts.hpp"
#include "sio/client/Manager.hpp"

namespace game {

// ---- Connectivity watch ----

void NetworkManager::StartCheckInternetConnection() {
  StopCheckInternetConnection();
  state_->watch = StartCoroutine(CheckInternetConnection(++state_->watchGeneration));
}

void NetworkManager::StopCheckInternetConnection() {
  if (state_->watch.Running()) StopCoroutine(state_->watch);
  state_->watch = {};
  ++state_->watchGeneration;
}

bool NetworkManager::IsWatching() const { return state_->watch.Running(); }

engine::Routine NetworkManager::CheckInternetConnection(std::uint64_t generation) {
  std::shared_ptr<ReachCheck> check;
  http::Response response;
  for (;;) {
    check = ReachCheck::Start(NetSettings::kWatchTimeout);
    engine::Until done{[check] { return check->Done(); }};
    co_await std::move(done);
    response = check->Take();
    check.reset();
    if (generation != state_->watchGeneration) co_return;
    if (response.Ok() && response.body == "true") {
      isInternetAvailable = true;
      OfferReConnect();
      co_await engine::Wait{NetSettings::kWatchPause};
      continue;
    }
    LoseConnection("the server's reachability answer was not \"true\"");
    co_return;
  }
}

// ---- A lost connection ----

bool NetworkManager::LostPanelShowing() const {
  const engine::GameObject* panel = internetConnectionPanel.Get();
  return panel && panel->ActiveSelf();
}

void NetworkManager::LoseConnection(std::string_view why) {
  // The reset below goes home, and a step it sets off may find the connection gone again.
  if (state_->losing) return;
  state_->losing = true;
  engine::Log::Warning("network: connection lost: " + std::string(why));
  if (auto* panel = internetConnectionPanel.Get()) {
    panel->SetActive(true);
    // Offered again once the server answers: it has just failed.
    if (engine::GameObject* button = panel->Find("Bg/ReConnect")) button->SetActive(false);
  }
  // One panel says it: the sign-in path's twin goes.
  if (auto* signIn = spInternetConPanel.Get()) signIn->SetActive(false);
  ResetDataOnDisConnect();
  CloseConnection();
  isInternetAvailable = false;
  StopCheckInternetConnection();
  if (state_->serverBack.Running()) StopCoroutine(state_->serverBack);
  state_->serverBack = StartCoroutine(WatchForServerBack());
  state_->losing = false;
}

void NetworkManager::ShowSignInPanel() {
  if (LostPanelShowing()) {
    // The connection-lost panel already tells the user, and offers the way back.
    engine::Log::Debug("network: the sign-in no-internet panel is not shown over the connection-lost panel");
    if (Shell* shell = Shell::Current()) shell->CloseConnectingPanel();
    return;
  }
  if (auto* panel = spInternetConPanel.Get()) panel->SetActive(true);
}

engine::Routine NetworkManager::WatchForServerBack() {
  for (;;) {
    co_await engine::Wait{NetSettings::kWatchPause};
    if (!LostPanelShowing()) co_return;
    std::shared_ptr<ReachCheck> check = ReachCheck::Start(NetSettings::kWatchTimeout);
    engine::Until done{[check] { return check->Done(); }};
    co_await std::move(done);
    const http::Response response = check->Take();
    check.reset();
    if (!LostPanelShowing()) co_return;
    if (response.Ok() && response.body == "true") {
      isInternetAvailable = true;
      OfferReConnect();
      co_return;
    }
    engine::Log::Debug("network: the server does not answer yet; asking again");
  }
}

bool NetworkManager::IsWatchingForServerBack() const { return state_->serverBack.Running(); }

void NetworkManager::OfferReConnect() {
  engine::GameObject* panel = internetConnectionPanel.Get();
  if (!panel || !panel->ActiveSelf()) return;
  if (engine::GameObject* button = panel->Find("Bg/ReConnect")) button->SetActive(true);
}

// ---- Buttons and resets ----

void NetworkManager::ReConnectGame() {
  StartConnectPlayer("SP");
  if (auto* panel = internetConnectionPanel.Get()) {
    if (engine::GameObject* button = panel->Find("Bg/ReConnect")) button->SetActive(false);
    panel->SetActive(false);
  }
  PublishNet(NetEvent::ReConnect);
}

void NetworkManager::CloseSPInternetPanel() {
  if (auto* panel = spInternetConPanel.Get()) panel->SetActive(false);
  if (Shell* shell = Shell::Current()) {
    shell->CloseConnectingPanel();
    shell->CloseLeaderboard();
  }
}

// Home without the sign-in that a return home usually starts: over a lost connection it would
// only check again and, failing, stack a second no-internet panel, or, passing, reconnect behind
// the panel's back. The way back is "ReConnect", offered once the server answers.
void NetworkManager::ResetDataOnDisConnect() { PublishNet(NetEvent::Lost); }

}  // namespace game
