// The shell's network steps: the online sign-in forms, the leaderboard request and the early
// connection of the launch screen. The network manager does the sending.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/profile/Player.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

// The network manager for a request; none is a Warning naming it.
NetworkManager* Net(std::string_view what) { return NetworkManager::ForRequest(what); }

void CollectDetails() {
  if (Player* player = Player::playerInstance.Get()) player->CollectUserDetails();
}

// How long the launch screen waits for the early connection before the login decision.
constexpr double kEarlyConnectionWait = 35.0;

}  // namespace

void GameController::SetOMData() {
  CollectDetails();
  if (NetworkManager* net = Net("\"OM\"")) net->SendRequest("OM", std::string_view(NetworkManager::GuestForm().dump()));
}

void GameController::SetFBOMData() {
  CollectDetails();
  if (NetworkManager* net = Net("\"OM\"")) net->SendRequest("OM", std::string_view(NetworkManager::SocialForm().dump()));
}

void GameController::LBData() {
  if (NetworkManager* net = Net("\"LB\"")) net->SendRequest("LB", nlohmann::ordered_json::array({""}));
}

void GameController::StartCheckSocketConnectAvailable() { StartCoroutine(CheckSocketConnectAvailable()); }

engine::Routine GameController::CheckSocketConnectAvailable() {
  Show(launchCanvas);
  engine::Engine* engine = engine::Engine::Current();
  const bool reachable = engine && engine->GetDevice().InternetReachability() != engine::Reachability::NotReachable;
  if (reachable) {
    if (NetworkManager* net = Net("the early connection")) net->StartConnectPlayer("SP");
  }
  co_await engine::Wait{kEarlyConnectionWait};
  Hide(internetConPanel);
  Hide(launchCanvas);
  CheckLastLogin();
}

}  // namespace game
