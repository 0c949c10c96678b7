// The match driver's timed routines, the computer's move and the end of a match on the device.
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameRandom.hpp"
#include "game/SceneLookup.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/BoardSnapshot.hpp"
#include "game/board/Cell.hpp"
#include "game/board/GameRandomSource.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/present/AdManager.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/Shell.hpp"
#include "rules/ComputerLevel.hpp"
#include "rules/Outcome.hpp"

namespace game {

namespace {

// A label that was not bound gives an empty name, so the result text can still be built from it.
std::string LabelOf(const engine::Ref<engine::Text>& label) { return label ? label->text : std::string(); }

}  // namespace

engine::Routine PlayingController::SelectorPopUp() {
  // The panel is looked up again on each call, because the shell or the panel may have gone during
  // the wait between showing and hiding.
  auto show = [this](bool shown) {
    Shell* shell = gameControllerIns.Get();
    if (engine::GameObject* popUp = shell ? shell->Entry(ShellScreen::PopUp).Get() : nullptr) {
      popUp->SetActive(shown);
    } else {
      engine::Log::Debug("PlayingController: selector pop-up not shown: no popUP panel");
    }
  };
  show(true);
  co_await engine::Wait{kPopUpSeconds};
  show(false);
}

engine::Routine PlayingController::DelaybeforeTurn() {
  // The number is copied before the wait; read afterwards, it would match the new board and the
  // stale move would go through.
  const int epoch = boardEpoch_;
  co_await engine::Wait{static_cast<double>(GameRandom::Range(kComputerPauseMin, kComputerPauseMax))};
  if (epoch != boardEpoch_) {
    engine::Log::Debug("PlayingController: computer move dropped: its board was cleared");
    co_return;
  }
  StartCompTurn();
}

engine::Routine PlayingController::DelayBeforeGameOver() {
  // Same guard as for the computer's move: without it, a board cleared within the three seconds
  // would bring up the result panel over the next match.
  const int epoch = boardEpoch_;
  co_await engine::Wait{kGameOverSeconds};
  if (epoch != boardEpoch_) {
    engine::Log::Debug("PlayingController: game over dropped: its board was cleared");
    co_return;
  }
  GameOver();
}

// Picks a move and feeds it through SelectCell, the same path as a person's tap. If the move keeps
// the turn, CheckSOSoccure schedules this routine again after a pause, so the computer goes on
// until the turn passes or the board is full.
void PlayingController::StartCompTurn() {
  if (emptyCells.Empty()) {
    engine::Log::Debug("PlayingController: computer move dropped: no empty cell");
    return;
  }
  // The computer writes only for its own seat: a call that outlived its match must not move for the
  // person.
  if (!isComputer || currentPlayer != AllTags::PlayerTwo) {
    engine::Log::Debug("PlayingController: computer move dropped: it is not the computer's turn");
    return;
  }
  RectGrid* grid = gridInstace.Get();
  // Without a grid there is no size to build a position from, so that case joins the unplayable
  // board below.
  auto board = grid ? SnapshotBoard(grid->cols, grid->rows, allCells, filledCells) : std::nullopt;
  if (!board) {
    engine::Log::Debug("PlayingController: computer move dropped: no playable board");
    return;
  }
  // The random move is allowed only while a match runs; the completing scan needs no draw.
  GameRandomSource random(!currentPlayer.empty() && !isGameOver);
  const auto move = rules::ChooseComputerMove(*board, random, computerLevel);
  // A refused draw means the choice rested on a random number that was not allowed, so the move is
  // discarded even if one came back.
  if (!move || random.Refused()) return;
  Cell* cell = allCells.Find(CubeIndex::FromRules(move->cell).ToString());
  if (!cell) return;
  // PlaceCellValue takes PlayerTwo's letter from oppSelector, so it must be set before SelectCell.
  oppSelector = std::string(move->letter == rules::Letter::S ? Selectors::S : Selectors::O);
  SelectCell(*cell);
}

void PlayingController::GameOver() {
  auto& engine = *engine::Engine::Current();
  Shell* shell = gameControllerIns.Get();
  if (auto* ads = adManagerIns.Get()) ads->HideBanner();
  if (shell) shell->StartInterstitialPreLoader();

  // Hands the seat back to PlayerOne, so a later computer move fails the seat check in
  // StartCompTurn. The result is not affected, as it is worked out from the two scores.
  currentPlayer = std::string(AllTags::PlayerOne);

  if (shell) {
    if (auto* panel = shell->Entry(ShellScreen::GameOver).Get()) panel->SetActive(true);
    if (auto* screen = shell->Entry(ShellScreen::Playing).Get()) {
      // The shell's entry is an inner object of the playing screen, so its parent is hidden to
      // take the whole screen away; an entry without a parent is hidden itself.
      engine::GameObject* panel = screen->Parent() ? screen->Parent() : screen;
      panel->SetActive(false);
    }
    if (auto* board = shell->Entry(ShellScreen::Board).Get()) board->SetActive(false);
  } else {
    engine::Log::Debug("PlayingController: result panel not shown: no GameController");
  }

  auto& prefs = engine.GetPrefs();
  const std::string one = LabelOf(playerOneLabel);
  const std::string two = LabelOf(playerTwoLabel);
  switch (rules::OutcomeOfPoints(playerOneSOS, PlayerTwoSOS)) {
    case rules::Outcome::PlayerOneWins:
      // Only wins over the computer count towards the saved total; with two people on the device,
      // PlayerOne's win changes just the text.
      if (isComputer) {
        ++totalWin;
        prefs.SetInt(PrefKeys::kTotalWin, totalWin);
      }
      SetText(winText, one + " Win!!!");
      break;
    case rules::Outcome::PlayerTwoWins:
      SetText(winText, two + " Win!!!");
      break;
    case rules::Outcome::Draw:
    // The match is over when this runs, so InProgress gets the draw text instead of leaving an old
    // one in place.
    case rules::Outcome::InProgress:
      SetText(winText, "Match Draw...");
      break;
  }
  SetText(redSOSLabel, one);
  SetText(greenSOSLabel, two);
  SetText(redSOS, std::to_string(playerOneSOS));
  SetText(greenSOS, std::to_string(PlayerTwoSOS));

  if (isComputer) {
    if (auto* display = winDisplay.Get()) display->SetActive(true);
    // Read after the switch so that a win just stored is included: with 4 saved, a PlayerOne win
    // stores 5 and the panel shows "5", while a draw leaves it at "4".
    SetText(totalWinTxt, std::to_string(prefs.GetInt(PrefKeys::kTotalWin)));
  }
}

}  // namespace game
