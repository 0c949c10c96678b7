#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/GameRandom.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/present/AdManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

constexpr int kBoardRows = 7;
constexpr int kBoardColumns = 7;
constexpr int kAvatarCount = 30;

void SetLabel(const engine::Ref<engine::Text>& label, std::string_view text, std::string_view seat) {
  if (label) label->text = std::string(text);
  else engine::Log::Debug("shell: seat name \"" + std::string(text) + "\" not shown: no " + std::string(seat));
}

void SetSprite(const engine::Ref<engine::SpriteRenderer>& button, std::string_view path) {
  if (button) button->sprite.SetPath(std::string(path));
  else engine::Log::Debug("shell: letter button picture \"" + std::string(path) + "\" not set: no button");
}

void ShowSeatPicture(const engine::Ref<engine::GameObject>& holder, std::string_view reference) {
  engine::GameObject* picture = holder ? holder->Find("Image") : nullptr;
  auto* profileImage = picture ? picture->GetComponent<ProfileImage>() : nullptr;
  if (!profileImage) {
    engine::Log::Debug("shell: seat picture \"" + std::string(reference) + "\" not shown: no ProfileImage");
    return;
  }
  profileImage->SetProfileImage(reference);
}

}  // namespace

// The first steps of a match on the device: the banner, the mode flags and the playing screen.
void GameController::EnterOfflineMatch(bool computer) {
  if (adManagerIns) adManagerIns->ShowBanner();
  PlayingController::isGameOver = false;
  PlayingController::isComputer = computer;
  PlayingController::isLocalPlayer = !computer;
  PlayingController::isOnlinePlayer = false;
  Show(selectionBox);
  Show(board);
  Show(playingScreen);
}

// Leaves home and builds the board, which hands the first turn to the match driver.
void GameController::BuildOfflineBoard() {
  Hide(homePanel);
  PlayingController::isMyTurn = true;
  if (auto* grid = board ? board->GetComponent<RectGrid>() : nullptr) grid->GenrateBoard(kBoardRows, kBoardColumns);
  else engine::Log::Debug("shell: no board to build; the match does not start");
}

void GameController::GameWithComp() {
  EnterOfflineMatch(true);
  PlayingController* driver = PlayingController::instance.Get();
  if (driver) {
    SetLabel(driver->playerOneLabel, "You", "playerOneLabel");
    SetLabel(driver->playerTwoLabel, "Computer", "playerTwoLabel");
    driver->SetSelectionBoxInit();
    SetSprite(driver->sSelector, "Sprites/RedS");
    SetSprite(driver->oSelector, "Sprites/RedO");
  } else {
    engine::Log::Debug("shell: no match driver; the seats of the match are not set");
  }
  SetProfileImageOfflinePlayingScreen();
  BuildOfflineBoard();
}

void GameController::TwoPlayerOffline() {
  EnterOfflineMatch(false);
  BuildOfflineBoard();
  if (PlayingController* driver = PlayingController::instance.Get()) {
    SetLabel(driver->playerOneLabel, "Player 1", "playerOneLabel");
    SetLabel(driver->playerTwoLabel, "Player 2", "playerTwoLabel");
  }
  SetProfileImageOfflinePlayingScreen();
}

void GameController::SetProfileImageOfflinePlayingScreen() {
  PlayingController* driver = PlayingController::instance.Get();
  if (!driver) {
    engine::Log::Debug("shell: no match driver; seat pictures not shown");
    return;
  }
  ShowSeatPicture(driver->playerOneImage, PlayerData::ppID);
  ShowSeatPicture(driver->playerTwoImage, std::to_string(GameRandom::Range(1, kAvatarCount + 1)));
}

void GameController::OpenSelectBoardSizePanel() { Show(SelectBoardSizePanel); }

// Recorded only: matches on the device are always 7 x 7 and the online request asks for 7.
void GameController::ChangeBoardSize(int size) { bSize = size; }

void GameController::ChangePlayerColor(std::string_view clr) { myClr = std::string(clr); }

// The toggles are switched even while the colour panel is hidden (it always is when a reset runs),
// so the panel opens again showing the colour the shell holds.
void GameController::ResetBoardColorSelectionMenu() {
  engine::GameObject* group = FindBelow(SelectPlayerColorPanel, "BG/ToggleGroup", "colour toggles");
  if (group) {
    std::vector<engine::Toggle*> toggles;
    group->GetComponentsInChildren<engine::Toggle>(toggles, true);
    for (engine::Toggle* toggle : toggles) toggle->SetIsOnWithoutNotify(toggle->Owner().Name() == "Red");
  }
  myClr = "Red";
}

void GameController::Home() {
  if (adManagerIns) adManagerIns->RequestMiddleBanner();
  Show(quitPopUp);
}

void GameController::ExitGame() {
  DropMiddleBanner();
  Hide(quitPopUp);
}

void GameController::ContinueGame() {
  DropMiddleBanner();
  StartInterstitialPreLoader();
  if (adManagerIns) adManagerIns->HideBanner();
  ResetToHome();
}

void GameController::RestartGame() { ResetToHome(); }

}  // namespace game
