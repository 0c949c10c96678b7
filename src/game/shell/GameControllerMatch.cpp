/*
 * Starts matches on the device, keeps the choices of board size, computer level and colour, and
 * handles the quit pop-up. GameWithComp and TwoPlayerOffline both set the static mode flags in
 * EnterOfflineMatch and build the grid in BuildOfflineBoard, in that order, because building
 * starts the first turn. A picked size or level is checked, kept in the shell, written to the
 * preferences and shown by ShowMatchChoices; LoadMatchChoices reads the same keys back. The colour
 * is held in memory and returns to Red on a reset.
 */
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/GameRandom.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/present/AdManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

// The sizes the Size panel offers, each with its button below the panel's "Bg".
constexpr int kOfferedSizes[] = {5, 7, 9};

// Guards the panel's pick as well as the stored value, so a size such as 6 reaches bSize by
// neither way.
bool IsOfferedSize(int size) {
  for (int offered : kOfferedSizes)
    if (offered == size) return true;
  return false;
}

// The name serves both as the preference value and as the object name below Bg/Level, so changing
// it affects stored choices and the badge lookup. Any level other than Hard reads as Normal.
std::string_view LevelName(rules::ComputerLevel level) {
  return level == rules::ComputerLevel::Hard ? GameController::kLevelHard : GameController::kLevelNormal;
}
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
  // One mode flag is true at a time: computer = true sets isComputer alone, false sets
  // isLocalPlayer alone. The online flag is cleared because an earlier online match may have left
  // it set.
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
  // Must be set before GenrateBoard, since the first turn begins from there.
  PlayingController::isMyTurn = true;
  if (auto* grid = board ? board->GetComponent<RectGrid>() : nullptr) grid->GenrateBoard(bSize, bSize);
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
  // Goes in before the board is built; otherwise the first turn would start with the level of the
  // previous match.
  if (driver) driver->computerLevel = computerLevel;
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
  // The second seat has no stored profile here, so it gets a random avatar number, passed as text
  // like ppID.
  ShowSeatPicture(driver->playerTwoImage, std::to_string(GameRandom::Range(1, kAvatarCount + 1)));
}

void GameController::OpenSelectBoardSizePanel() {
  // The badges are set first, so the panel opens with the current choice marked.
  ShowMatchChoices();
  Show(SelectBoardSizePanel);
}

// Online matches keep their own size: the lobby asks the server for 7 x 7 whatever is picked here.
void GameController::ChangeBoardSize(int size) {
  if (!IsOfferedSize(size)) {
    engine::Log::Debug("shell: board size " + std::to_string(size) + " dropped: the panel offers 5, 7 and 9");
    return;
  }
  // A pick of 9 sets bSize to 9, stores it, marks Size9 and closes the panel; a refused size has
  // returned above and changes nothing.
  bSize = size;
  if (auto* engine = engine::Engine::Current()) engine->GetPrefs().SetInt(PrefKeys::kBoardSize, size);
  ShowMatchChoices();
  Hide(SelectBoardSizePanel);
}

void GameController::ChangeComputerLevel(std::string_view level) {
  if (level == kLevelNormal) {
    computerLevel = rules::ComputerLevel::Normal;
  } else if (level == kLevelHard) {
    computerLevel = rules::ComputerLevel::Hard;
  } else {
    engine::Log::Debug("shell: computer level \"" + std::string(level) + "\" dropped: the panel offers Normal and Hard");
    return;
  }
  if (auto* engine = engine::Engine::Current())
    engine->GetPrefs().SetString(PrefKeys::kComputerLevel, LevelName(computerLevel));
  // The panel stays open, unlike after a size pick, so a level and then a size can be chosen in
  // one visit.
  ShowMatchChoices();
}

void GameController::LoadMatchChoices() {
  auto* engine = engine::Engine::Current();
  if (!engine) return;
  auto& prefs = engine->GetPrefs();
  if (prefs.HasKey(PrefKeys::kBoardSize)) {
    const int stored = prefs.GetInt(PrefKeys::kBoardSize, kDefaultBoardSize);
    // The stored number is checked again before use; one that is not offered leaves bSize at the
    // value it already has.
    if (IsOfferedSize(stored)) bSize = stored;
    else engine::Log::Debug("shell: stored board size " + std::to_string(stored) + " ignored; 7 x 7 it is");
  }
  if (prefs.HasKey(PrefKeys::kComputerLevel)) {
    const std::string stored = prefs.GetString(PrefKeys::kComputerLevel);
    // Only Hard changes the field; Normal or an unknown text leaves the level as it is.
    if (stored == kLevelHard) computerLevel = rules::ComputerLevel::Hard;
    else if (stored != kLevelNormal) engine::Log::Debug("shell: stored computer level \"" + stored + "\" ignored");
  }
  ShowMatchChoices();
}

// Switches each badge on or off, so one size and one level are marked: with bSize 7, Size5 and
// Size9 go off and Size7 goes on. A badge that is not found is skipped.
void GameController::ShowMatchChoices() {
  for (int size : kOfferedSizes) {
    if (engine::GameObject* badge = FindBelow(SelectBoardSizePanel, "Bg/Size" + std::to_string(size) + "/Selected",
                                              "board size badge"))
      badge->SetActive(size == bSize);
  }
  for (rules::ComputerLevel level : {rules::ComputerLevel::Normal, rules::ComputerLevel::Hard}) {
    if (engine::GameObject* badge =
            FindBelow(SelectBoardSizePanel, "Bg/Level/" + std::string(LevelName(level)) + "/Selected", "level badge"))
      badge->SetActive(level == computerLevel);
  }
}

// Takes the name unchecked; OpenSelectRoomPanel later copies it to myColor for the match.
void GameController::ChangePlayerColor(std::string_view clr) { myClr = std::string(clr); }

// The toggles are switched even while the colour panel is hidden (it always is when a reset runs),
// so the panel opens again showing the colour the shell holds.
void GameController::ResetBoardColorSelectionMenu() {
  engine::GameObject* group = FindBelow(SelectPlayerColorPanel, "BG/ToggleGroup", "colour toggles");
  if (group) {
    std::vector<engine::Toggle*> toggles;
    group->GetComponentsInChildren<engine::Toggle>(toggles, true);
    // Switched without notification, so no toggle handler reports a colour change while the group
    // is being reset.
    for (engine::Toggle* toggle : toggles) toggle->SetIsOnWithoutNotify(toggle->Owner().Name() == "Red");
  }
  // Runs even when the toggles were not found, so the next lobby still starts from a known colour.
  myClr = "Red";
}

// Opens the question and leaves the match as it is; ExitGame or ContinueGame gives the answer.
void GameController::Home() {
  if (adManagerIns) adManagerIns->RequestMiddleBanner();
  Show(quitPopUp);
}

// Despite its name this leaves the pop-up and stays in the match.
void GameController::ExitGame() {
  DropMiddleBanner();
  Hide(quitPopUp);
}

// Despite its name this is the answer that leaves the match and goes home.
void GameController::ContinueGame() {
  DropMiddleBanner();
  StartInterstitialPreLoader();
  if (adManagerIns) adManagerIns->HideBanner();
  ResetToHome();
}

// Goes home without building a new board; the player starts the next match from there.
void GameController::RestartGame() { ResetToHome(); }

}  // namespace game
