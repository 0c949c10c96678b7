/*
 * Decides at launch between the login screen and home, moves the user between the login, profile
 * and home panels, and keeps name, picture and coins on screen. With a stored login,
 * CheckLastLogin hands the saved profile to PlayerData and goes on to ResetToHome. That clears the
 * last match through ReturnHome and ResetPlaying, then signs in with a tag chosen from
 * PlayerData::ultType, so the login type must be in place before it runs. The engine, Player and
 * match driver may each be absent; the steps that need them are then skipped.
 */
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/present/AdManager.hpp"
#include "game/profile/DynamicScrollableGrid.hpp"
#include "game/profile/Player.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

engine::PrefStore* Prefs() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? &engine->GetPrefs() : nullptr;
}

// Without a running engine this returns an empty string, so callers need no null check of their
// own.
std::string StoredString(std::string_view key) {
  engine::PrefStore* prefs = Prefs();
  return prefs ? prefs->GetString(key) : std::string();
}

Player* Profile() {
  Player* player = Player::playerInstance.Get();
  if (!player) engine::Log::Debug("shell: no Player in the scene; the profile step is skipped");
  return player;
}

PlayingController* Driver() {
  PlayingController* driver = PlayingController::instance.Get();
  if (!driver) engine::Log::Debug("shell: no PlayingController in the scene; the match step is skipped");
  return driver;
}

// The sign-in tag of a login type; empty for a type that signs in nowhere.
std::string SignInTag(std::string_view ultType) {
  if (ultType == PrefKeys::kLoginGuest) return "SP";
  if (ultType == PrefKeys::kLoginSocial) return "SPFB";
  return {};
}

}  // namespace

// Both conditions must hold to skip the login screen: the first-time key exists, whatever its
// value, and a non-empty login type is stored.
void GameController::CheckLastLogin() {
  engine::PrefStore* prefs = Prefs();
  if (prefs && prefs->HasKey(PrefKeys::kIsFirstTime) && !prefs->GetString(PrefKeys::kUserLoginType).empty()) {
    GetPrefsDataLogin();
    ResetToHome();
    return;
  }
  if (Player* player = Profile()) player->CreateGuestProfile();
  OpenLoginScreen();
}

void GameController::GetPrefsDataLogin() {
  const std::string ult = StoredString(PrefKeys::kUserLoginType);
  const std::string name = StoredString(PrefKeys::kUserName);
  const std::string picture = StoredString(PrefKeys::kUserProfilePic);
  const std::string coins = StoredString(PrefKeys::kUserCoins);
  if (ult == PrefKeys::kLoginGuest) PlayerData::SaveGuestUserData(ult, name, picture, coins);
  else if (ult == PrefKeys::kLoginSocial) PlayerData::SaveFBUserData(ult, name, picture, coins);
  else engine::Log::Debug("shell: stored login type \"" + ult + "\" is neither Guest nor FB; profile not restored");
}

void GameController::OpenLoginScreen() {
  Show(loginPanel);
  Hide(profileEditPanel);
  Show(homePanel);
  Hide(selectionBox);
  Hide(board);
  Hide(playingScreen);
}

void GameController::PlayASAGuest() {
  OpenProfileEditPanel();
  PlayerData::ultType = std::string(PrefKeys::kLoginGuest);
}

void GameController::OpenProfileEditPanel() {
  if (adManagerIns) adManagerIns->ShowBanner();
  Hide(loginPanel);
  Show(profileEditPanel);
  if (Player* player = Profile()) player->SetUDOnLogin();
  if (engine::GameObject* fbButton = FindBelow(profileEditPanel, "FBButton", "FBButton")) {
    if (auto* image = fbButton->GetComponent<engine::Image>())
      image->sprite.SetPath(PlayerData::ultType == PrefKeys::kLoginSocial ? "Sprites/Buttons/FBLogout"
                                                                           : "Sprites/Buttons/FBLogin");
  }
  // The picker is a component of loginCanvas, not of the profile panel opened above, so it is
  // looked up there.
  auto* picker = loginCanvas ? loginCanvas->GetComponent<DynamicScrollableGrid>() : nullptr;
  if (picker) picker->RefreshList();
  else engine::Log::Debug("shell: the avatar picker is missing on LoginCanvas; its cells are not rebuilt");
}

void GameController::SaveProfileChange() {
  Player* player = Profile();
  // A blank name keeps the user on the panel (its banner too), which says why.
  if (player && player->RefuseBlankName()) return;
  if (adManagerIns) adManagerIns->HideBanner();
  // The stored login type decides here, not PlayerData::ultType, which PlayASAGuest changes in
  // memory without writing the preference. The social branch only closes the panel: no return home
  // and no new sign-in.
  if (StoredString(PrefKeys::kUserLoginType) == PrefKeys::kLoginSocial) {
    // A social user's name and picture come from the social network: nothing is saved here.
    Hide(profileEditPanel);
    return;
  }
  // Must precede ResetToHome, which calls the player's SetUDOnHome and then starts the sign-in.
  if (player) player->SetEnteredUserData();
  ResetToHome();
  StartInterstitialPreLoader();
}

// ReturnHome has to come first: it may open a maintenance screen held back during an online match,
// and the check after it must see that screen to hold off the sign-in.
void GameController::ResetToHome() {
  ReturnHome();
  // The maintenance screen signs in again when it ends; the server would not let the user on now.
  if (IsShown(maintenanceCanvas)) {
    engine::Log::Debug("shell: no sign-in while the maintenance screen shows");
    return;
  }
  SignInAgain();
}

// ResetPlaying must run before OpenDeferredMaintenance. It clears onlineMatchOn_, and while that
// flag is set MMScreenOpen and DisplayMMMessage would only put the message off again.
void GameController::ReturnHome() {
  Hide(loginPanel);
  Hide(profileEditPanel);
  ResetPlaying();
  if (PlayingController* driver = Driver()) driver->SetForStart();
  if (Player* player = Profile()) player->SetUDOnHome();
  // A maintenance that began during the online match just left is shown now.
  OpenDeferredMaintenance();
}

// Also called by EndMaintenanceScreen, which makes up for the sign-in that ResetToHome left out. A
// guest gives the tag "SP", a social login "SPFB".
void GameController::SignInAgain() {
  const std::string tag = SignInTag(PlayerData::ultType);
  if (tag.empty()) {
    engine::Log::Debug("shell: login type \"" + PlayerData::ultType + "\" signs in nowhere; no sign-in");
    return;
  }
  if (NetworkManager* net = NetworkManager::ForRequest("the sign-in \"" + tag + "\"")) net->CheckSocketConnected(tag);
}

void GameController::ResetPlaying() {
  // Online: leaving the lobby or the match ends a lead-in still running, so the online playing
  // screen cannot open over the home screen later.
  CancelWaitForJoin();
  if (gameoverCanvas)
    for (const auto& child : gameoverCanvas->Children()) child->SetActive(false);
  // The home panel is recognised by its object name, so renaming it in the scene would get it
  // switched off here with its siblings.
  if (mainCanvas)
    for (const auto& child : mainCanvas->Children())
      if (child->Name() != "HomePanel") child->SetActive(false);
  Show(homePanel);
  Hide(selectionBox);
  if (board) {
    if (auto* grid = board->GetComponent<RectGrid>()) grid->ClearGrid();
    else engine::Log::Debug("shell: the board carries no RectGrid; nothing to clear");
  }
  Show(board);
  ResetBoardColorSelectionMenu();
  // These two are static and outlive the match, so they are reset by hand.
  PlayingController::currentPlayer.clear();
  PlayingController::isGameOver = false;
  onlineMatchOn_ = false;
}

void GameController::PlayASAFBUser(std::string_view ne) {
  PlayerData::ultType = std::string(PrefKeys::kLoginSocial);
  ResetFBHome(ne);
}

// Goes home like ReturnHome, but the next network step comes from the caller's tag instead of the
// login type.
void GameController::ResetFBHome(std::string_view ne) {
  std::string tag(ne);
  // Each search restarts at the front, so an "FB" formed by an earlier removal goes too: "OMFB"
  // becomes "OM", and "FFBB" ends up empty.
  for (auto at = tag.find("FB"); at != std::string::npos; at = tag.find("FB")) tag.erase(at, 2);
  Hide(loginPanel);
  Hide(profileEditPanel);
  Hide(selectionBox);
  ResetPlaying();
  if (PlayingController* driver = Driver()) driver->SetForStart();
  if (Player* player = Profile()) player->SetUDOnHome();
  if (NetworkManager* net = NetworkManager::ForRequest("the next step \"" + tag + "\"")) net->CheckSocketConnected(tag);
}

void GameController::SetUserName() { SetChildText(homePanel, "UseName", PlayerData::userName); }

void GameController::SetProfileImg() {
  engine::GameObject* picture = FindBelow(homePanel, "UserImage/Image", "home picture");
  auto* profileImage = picture ? picture->GetComponent<ProfileImage>() : nullptr;
  if (!profileImage) {
    engine::Log::Debug("shell: the home picture carries no ProfileImage; picture not set");
    return;
  }
  profileImage->SetProfileImage(PlayerData::ppID);
  // With no user id known yet, the widget keeps the id it had.
  if (!PlayerData::_myid.empty()) profileImage->SetUserID(PlayerData::_myid);
}

void GameController::SetCoins() { SetChildText(homePanel, "UserCoins", PlayerData::myCoins); }

// The label is written from PlayerData::myCoins, which this leaves unchanged; SetCoinsOnScreens is
// the one that updates both.
void GameController::SetUserCoins(std::string_view coins) {
  if (engine::PrefStore* prefs = Prefs()) prefs->SetString(PrefKeys::kUserCoins, coins);
  SetCoins();
}

// Keeps memory, preference and visible labels in step. Hidden screens are passed over; the room
// panel fills in its own balance in OpenSelectRoomPanel.
void GameController::SetCoinsOnScreens(std::string_view coins) {
  PlayerData::myCoins = std::string(coins);
  if (engine::PrefStore* prefs = Prefs()) prefs->SetString(PrefKeys::kUserCoins, coins);
  auto write = [coins](const engine::Ref<engine::GameObject>& screen) {
    if (!IsShown(screen)) return;
    engine::GameObject* label = screen->FindInDescendants("UserCoins");
    if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) text->text = std::string(coins);
  };
  write(homePanel);
  write(selectRoomPanel);
  write(lbPanel);
}

}  // namespace game
