#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/shell/GameController.hpp"
#include "game/shell/ToggleCheckmark.hpp"

namespace game {
namespace {

// Runs an operation on the registered shell; a binding that fires without one is dropped.
void OnShell(std::string_view operation, const std::function<void(GameController&)>& run) {
  // Looked up when the binding fires, not when it is registered, so bindings can be added before a
  // shell exists and follow a shell that is replaced later.
  if (GameController* shell = GameController::gcInstance.Get()) {
    run(*shell);
    return;
  }
  engine::Log::Debug("shell: GameController." + std::string(operation) + " dropped: no shell registered");
}

// The panel a close button names: a scene path or name in its argument, else the screen the
// button sits on (its ancestor directly below a canvas).
engine::GameObject* PanelFor(engine::GameObject& sender, std::string_view argument) {
  // A named panel needs the scene, while the walk up the parents below does not, so a missing
  // scene matters only when an argument was given.
  engine::Scene* scene = sender.GetScene();
  if (!argument.empty()) {
    if (!scene) return nullptr;
    // A slash selects the lookup: "Canvas/Shop" is taken as a path, "Shop" as a bare name.
    return argument.find('/') != std::string_view::npos ? scene->FindPath(argument) : scene->Find(argument);
  }
  // For Canvas > Shop > Bg > CloseButton the walk tests the parents Bg, Shop and Canvas in turn
  // and returns Shop, the child of the first canvas met. With nested canvases the nearest one
  // decides. An object with no canvas above it gives null.
  for (engine::GameObject* o = &sender; o && o->Parent(); o = o->Parent())
    if (o->Parent()->GetComponent<engine::Canvas>()) return o;
  return nullptr;
}

// The bet a button passes as its argument; anything but a positive whole number is dropped.
std::optional<int> PositiveBet(std::string_view operation, std::string_view argument) {
  int bet = 0;
  const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), bet);
  if (error != std::errc() || end != argument.data() + argument.size() || bet <= 0) {
    engine::Log::Debug("shell: " + std::string(operation) + "(\"" + std::string(argument) + "\") dropped: not a positive bet");
    return std::nullopt;
  }
  return bet;
}

// Sender and argument are ignored. The lambda keeps operation as a view, so the name must outlive
// the binding; string literals, as used throughout RegisterShell, do.
void Add(engine::Engine& engine, std::string_view operation, void (GameController::*method)()) {
  engine.bindings.Add("GameController." + std::string(operation),
                      [operation, method](engine::GameObject&, std::string_view) {
                        OnShell(operation, [method](GameController& shell) { (shell.*method)(); });
                      });
}

// The argument is passed on as a view and is valid for the duration of the call, which is enough
// because OnShell runs the method immediately. A method that needs the text later has to copy it.
void AddText(engine::Engine& engine, std::string_view operation, void (GameController::*method)(std::string_view)) {
  engine.bindings.Add("GameController." + std::string(operation),
                      [operation, method](engine::GameObject&, std::string_view argument) {
                        OnShell(operation, [method, argument](GameController& shell) { (shell.*method)(argument); });
                      });
}

}  // namespace

void RegisterShell(engine::Engine& engine) {
  engine.components.Add<GameController>();
  engine.components.Add<ToggleCheckmark>();
  ListenToNetAsShell();
  ListenToRecordsAsShell();

  // Start-up and navigation.
  Add(engine, "CloseGame", &GameController::CloseGame);
  Add(engine, "StayInGame", &GameController::StayInGame);
  Add(engine, "CloseConnectingPanel", &GameController::CloseConnectingPanel);
  engine.bindings.Add("GameController.ClosePanel", [](engine::GameObject& sender, std::string_view argument) {
    OnShell("ClosePanel", [&sender, argument](GameController& shell) {
      engine::GameObject* panel = PanelFor(sender, argument);
      if (!panel) engine::Log::Debug("shell: ClosePanel found no panel \"" + std::string(argument) + "\"");
      shell.ClosePanel(panel);
    });
  });

  // Login, home and profile edit.
  Add(engine, "CheckLastLogin", &GameController::CheckLastLogin);
  Add(engine, "OpenLoginScreen", &GameController::OpenLoginScreen);
  Add(engine, "PlayASAGuest", &GameController::PlayASAGuest);
  AddText(engine, "PlayASAFBUser", &GameController::PlayASAFBUser);
  Add(engine, "OpenProfileEditPanel", &GameController::OpenProfileEditPanel);
  Add(engine, "SaveProfileChange", &GameController::SaveProfileChange);
  Add(engine, "ResetToHome", &GameController::ResetToHome);
  Add(engine, "ResetPlaying", &GameController::ResetPlaying);
  Add(engine, "SetUserName", &GameController::SetUserName);
  Add(engine, "SetProfileImg", &GameController::SetProfileImg);
  Add(engine, "SetCoins", &GameController::SetCoins);
  AddText(engine, "SetUserCoins", &GameController::SetUserCoins);
  AddText(engine, "SetCoinsOnScreens", &GameController::SetCoinsOnScreens);

  // Game-mode entry on the device.
  Add(engine, "GameWithComp", &GameController::GameWithComp);
  Add(engine, "TwoPlayerOffline", &GameController::TwoPlayerOffline);
  Add(engine, "SetProfileImageOfflinePlayingScreen", &GameController::SetProfileImageOfflinePlayingScreen);
  Add(engine, "OpenSelectBoardSizePanel", &GameController::OpenSelectBoardSizePanel);
  engine.bindings.Add("GameController.ChangeBoardSize", [](engine::GameObject&, std::string_view argument) {
    int size = 0;
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), size);
    if (error != std::errc() || end != argument.data() + argument.size()) {
      engine::Log::Debug("shell: ChangeBoardSize(\"" + std::string(argument) + "\") dropped: not a whole number");
      return;
    }
    OnShell("ChangeBoardSize", [size](GameController& shell) { shell.ChangeBoardSize(size); });
  });
  AddText(engine, "ChangeComputerLevel", &GameController::ChangeComputerLevel);
  // A colour toggle reports every change; only the one switched on names the colour: its fixed
  // argument, or else its object's name.
  engine.bindings.Add("GameController.ChangePlayerColor", [](engine::GameObject& sender, std::string_view argument) {
    if (auto* toggle = sender.GetComponent<engine::Toggle>(); toggle && !toggle->IsOn()) return;
    const bool eventValue = argument == "True" || argument == "False" || argument.empty();
    const std::string clr = eventValue ? sender.Name() : std::string(argument);
    OnShell("ChangePlayerColor", [&clr](GameController& shell) { shell.ChangePlayerColor(clr); });
  });
  Add(engine, "ResetBoardColorSelectionMenu", &GameController::ResetBoardColorSelectionMenu);

  // Game over on the device.
  Add(engine, "Home", &GameController::Home);
  Add(engine, "ExitGame", &GameController::ExitGame);
  Add(engine, "ContinueGame", &GameController::ContinueGame);
  Add(engine, "RestartGame", &GameController::RestartGame);

  // Interstitials and the reward-video button.
  Add(engine, "StartInterstitialPreLoader", &GameController::StartInterstitialPreLoader);
  Add(engine, "DisplayInterstialAds", &GameController::DisplayInterstialAds);
  Add(engine, "SetVideoiconData", &GameController::SetVideoiconData);

  // Share, rate, more games and settings.
  Add(engine, "FBLike", &GameController::FBLike);
  Add(engine, "TwitterLike", &GameController::TwitterLike);
  Add(engine, "RateUs", &GameController::RateUs);
  Add(engine, "MoreGame", &GameController::MoreGame);
  Add(engine, "CloseMoreGamePanel", &GameController::CloseMoreGamePanel);
  AddText(engine, "OpenGame", &GameController::OpenGame);
  Add(engine, "Setting", &GameController::Setting);
  Add(engine, "OpenShareOrRateUS", &GameController::StartOpenShareOrRateUS);
  Add(engine, "OpeniOSSharePopup", &GameController::OpeniOSSharePopup);
  Add(engine, "ShareiOSLink", &GameController::ShareiOSLink);

  // Version, maintenance and connectivity screens.
  Add(engine, "UpdateGameNow", &GameController::UpdateGameNow);
  Add(engine, "UpdateGameLatter", &GameController::UpdateGameLatter);
  Add(engine, "CloseMMMessage", &GameController::CloseMMMessage);

  // Network next steps and the early connection (GameControllerNet.cpp).
  Add(engine, "SetOMData", &GameController::SetOMData);
  Add(engine, "SetFBOMData", &GameController::SetFBOMData);
  Add(engine, "LBData", &GameController::LBData);
  Add(engine, "CheckSocketConnectAvailable", &GameController::StartCheckSocketConnectAvailable);
  // The close button of the connection-lost panel (the operation is the version screens' own).
  Add(engine, "CloseInternetPanel", &GameController::CloseInternetPanel);
  Add(engine, "StopInternetCheck", &GameController::StopInternetCheck);

  // ---- Online lobby and match ----
  Add(engine, "TwoPlayerOnline", &GameController::TwoPlayerOnline);
  Add(engine, "OpenSelectPlayerColorPanel", &GameController::OpenSelectPlayerColorPanel);
  Add(engine, "OpenSelectRoomPanel", &GameController::OpenSelectRoomPanel);
  // A room button passes its bet as the binding's argument.
  engine.bindings.Add("GameController.SelectRoom", [](engine::GameObject&, std::string_view argument) {
    const std::optional<int> bet = PositiveBet("SelectRoom", argument);
    if (bet) OnShell("SelectRoom", [bet](GameController& shell) { shell.SelectRoom(*bet); });
  });
  Add(engine, "BackFromMatchDetails", &GameController::BackFromMatchDetails);
  Add(engine, "CloseNotEnoughWingsPanel", &GameController::CloseNotEnoughWingsPanel);
  Add(engine, "CloseWinScreen", &GameController::CloseWinScreen);
  Add(engine, "MultiplayerHome", &GameController::MultiplayerHome);
  Add(engine, "StayInMultiplayerGame", &GameController::StayInMultiplayerGame);
  Add(engine, "QuitMultiplayerGame", &GameController::QuitMultiplayerGame);

  // ---- Private tables: play a friend by code (GameControllerFriends.cpp) ----
  Add(engine, "OpenFriendBetPanel", &GameController::OpenFriendBetPanel);
  // A bet of the picker passes its bet as the binding's argument, as a room button does.
  engine.bindings.Add("GameController.OpenFriendTable", [](engine::GameObject&, std::string_view argument) {
    const std::optional<int> bet = PositiveBet("OpenFriendTable", argument);
    if (bet) OnShell("OpenFriendTable", [bet](GameController& shell) { shell.OpenFriendTable(*bet); });
  });
  Add(engine, "CloseFriendBetPanel", &GameController::CloseFriendBetPanel);
  Add(engine, "ShareFriendCode", &GameController::ShareFriendCode);
  Add(engine, "CancelFriendTable", &GameController::CancelFriendTable);
  Add(engine, "OpenEnterCodePanel", &GameController::OpenEnterCodePanel);
  Add(engine, "JoinFriendTable", &GameController::JoinFriendTable);
  Add(engine, "CloseEnterCodePanel", &GameController::CloseEnterCodePanel);

  // ---- Rematch and "Play again" on the online result panel (GameControllerRematch.cpp) ----
  Add(engine, "Rematch", &GameController::Rematch);

  // Daily bonus, reward video, leaderboard, user profile and social sign-in (GameControllerServices.cpp).
  Add(engine, "OpenMenuScreenOnStart", &GameController::OpenMenuScreenOnStart);
  Add(engine, "CheckDBFromOM", &GameController::CheckDBFromOM);
  Add(engine, "CollectCoins", &GameController::CollectCoins);
  Add(engine, "DBCanvasClose", &GameController::DBCanvasClose);
  Add(engine, "VDSend", &GameController::VDSend);
  Add(engine, "OpenRewardPanel", &GameController::OpenRewardPanel);
  Add(engine, "OpenLeaderBoard", &GameController::OpenLeaderBoard);
  Add(engine, "CloseLeaderboard", &GameController::CloseLeaderboard);
  Add(engine, "CloseLeaderBoardFromButton", &GameController::CloseLeaderBoardFromButton);
  Add(engine, "OpenUserProfile", &GameController::OpenUserProfile);
  Add(engine, "CloseUserProfile", &GameController::CloseUserProfile);
  Add(engine, "SocialLogin", &GameController::SocialLogin);
}

}  // namespace game
