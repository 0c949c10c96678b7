// The match driver's side of coming back to a running online match: the board rebuilt from the
// server's whole state after a new sign-in, and the "reconnecting…" mark on the side of an
// opponent whose connection dropped.
#include <string>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/board/RestoredMatch.hpp"
#include "game/board/Timer.hpp"

namespace game {

namespace {

bool IsSeat(std::string_view tag) { return tag == AllTags::PlayerOne || tag == AllTags::PlayerTwo; }

Timer* RingOf(const engine::Ref<engine::GameObject>& seat, std::string_view marker) {
  engine::GameObject* object = seat ? seat->FindInDescendants(marker) : nullptr;
  return object ? object->GetComponent<Timer>() : nullptr;
}

}  // namespace

void PlayingController::RestoreOnlineBoard(const RestoredMatch& match) {
  if (!IsSeat(match.moverSeat)) {
    engine::Log::Debug("PlayingController: the match come back to is not shown: no seat has the turn");
    return;
  }
  // The seats, a fresh board of the server's size and play opened, as at the end of a lead-in.
  SetBoardOnStart();
  RectGrid* grid = gridInstace.Get();
  if (!grid || !isBoardIntialized) {
    engine::Log::Debug("PlayingController: the match come back to is not shown: no board was built");
    return;
  }

  // Every letter with its writer's template and tag, in the order played, so the fill order the
  // rules read is the server's.
  for (const RestoredMatch::Letter& letter : match.letters) {
    Cell* cell = grid->CellAt(letter.cell);
    if (!cell || !IsSeat(letter.seat)) {
      engine::Log::Debug("PlayingController: restored letter at " + letter.cell.ToString() + " skipped");
      continue;
    }
    currentPlayer = letter.seat;
    mySelector = letter.selector;
    oppSelector = letter.selector;
    PlaceCellValue(*cell);
  }
  for (const RestoredMatch::Line& line : match.lines) {
    Cell* centre = grid->CellAt(line.centre);
    if (!centre || !IsSeat(line.seat)) {
      engine::Log::Debug("PlayingController: restored line through " + line.centre.ToString() + " skipped");
      continue;
    }
    DrawSOSLine(*centre, line.dir, line.seat == AllTags::PlayerOne ? kRedLine : kGreenLine);
  }
  // As after the last "MOUR": its letter is the one preselected for the next turn.
  const std::string last = match.letters.empty() ? std::string() : match.letters.back().selector;
  mySelector = last;
  oppSelector = last;

  playerOneSOS = match.playerOneScore;
  PlayerTwoSOS = match.playerTwoScore;
  if (engine::GameObject* score = FindBelow(MRedPlayerOneInfo.Get(), "PlayerOneScore", "online red score"))
    if (auto* text = score->GetComponent<engine::Text>()) text->text = std::to_string(playerOneSOS);
  if (engine::GameObject* score = FindBelow(MGreenPlayerTwoInfo.Get(), "PlayerTwoScore", "online green score"))
    if (auto* text = score->GetComponent<engine::Text>()) text->text = std::to_string(PlayerTwoSOS);

  // The running turn: its side, the letter buttons, and its ring at the time left.
  GiveOnlineTurn(match.moverSeat == myPlayerTag);
  const bool red = currentPlayer == AllTags::PlayerOne;
  Timer* running = RingOf(red ? MRedPlayerOneInfo : MGreenPlayerTwoInfo, red ? "RedAnim" : "GreenAnim");
  Timer* waiting = RingOf(red ? MGreenPlayerTwoInfo : MRedPlayerOneInfo, red ? "GreenAnim" : "RedAnim");
  if (waiting) waiting->StopTimer();
  if (running) running->ResumeTimer(match.turnSeconds, match.secondsLeft);
}

void PlayingController::ShowOpponentAway(bool away) {
  if (!IsSeat(oppPlayerTag)) {
    engine::Log::Debug("PlayingController: the opponent's away mark not changed: no online seats");
    return;
  }
  engine::GameObject* seat = (oppPlayerTag == AllTags::PlayerOne ? MRedPlayerOneInfo : MGreenPlayerTwoInfo).Get();
  if (engine::GameObject* mark = FindBelow(seat, kAwayMark, "the opponent's away mark")) mark->SetActive(away);
}

void PlayingController::HideAwayMarks() {
  for (const engine::Ref<engine::GameObject>& panel : {MRedPlayerOneInfo, MGreenPlayerTwoInfo}) {
    engine::GameObject* seat = panel.Get();
    if (engine::GameObject* mark = seat ? seat->FindInDescendants(kAwayMark) : nullptr) mark->SetActive(false);
  }
}

}  // namespace game
