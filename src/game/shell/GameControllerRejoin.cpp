// The shell's side of coming back to a running online match: after a sign-in whose user still
// holds a seat (the game restarted on the same data folder, or "ReConnect" after a lost
// connection), the server's "MS" reopens the online playing screen in the state it sends, over
// whatever that sign-in opened (home, the daily bonus, the colour panel of "OMR", the
// connection-lost panel). The match then goes on as any other: "TST", "MOUR", "TSTO", "RST".
#include <algorithm>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/board/AllTags.hpp"
#include "game/board/PlayingController.hpp"
#include "game/online/MatchState.hpp"
#include "game/online/OpponentAway.hpp"
#include "game/present/AdManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

// The last part of a normal lead-in: the online screen under the waiting panel.
constexpr double kWaitingSeconds = 2.0;

void HideChildren(const engine::Ref<engine::GameObject>& canvas) {
  if (!canvas) return;
  for (const auto& child : canvas->Children()) child->SetActive(false);
}

}  // namespace

void GameController::ResumeOnlineMatch() {
  const MatchState& state = MatchState::last;
  PlayingController* driver = PlayingController::instance.Get();
  if (!driver) {
    engine::Log::Debug("shell: the match come back to is not shown: no match driver");
    return;
  }
  // Whatever the sign-in opened, and a lead-in still under way (a second sign-in during one).
  CancelWaitForJoin();
  HideChildren(mainCanvas);
  HideChildren(gameoverCanvas);
  Hide(dailyBonusCanvas);
  Hide(internetConPanel);
  Hide(loginPanel);
  Hide(profileEditPanel);
  Hide(launchCanvas);
  if (IsShown(lbPanel)) CloseLeaderboard();
  DropMiddleBanner();
  // The one-time rate-or-share offer of this run would open over the board.
  isLaunchGame = false;

  PlayingController::isComputer = false;
  PlayingController::isLocalPlayer = false;
  PlayingController::isOnlinePlayer = true;
  PlayingController::isGameOver = false;
  // The device shows the server's seats: the user's own seat is its colour, PlayerOne red, so
  // every letter and line comes back in its writer's colour.
  myColor = state.SeatOf(PlayerData::_myid) == AllTags::PlayerOne ? "Red" : "Green";
  onlineMatchOn_ = true;
  const MatchState::Seat& opponent = state.Opponent(PlayerData::_myid);
  OpponentAway::_id = opponent.id;
  OpponentAway::away = opponent.away;

  Show(board);
  Show(multiplayerPlayingScreen);
  if (state.leadIn) {
    // No letter yet: the board opens when the server's lead-in ends, as after a "GST".
    Show(matchDetailsPanel);
    Hide(selectionBox);
    ShowLeadInSeats();
    joinRoutines_.push_back(StartCoroutine(ResumeLeadIn(std::min<double>(state.left, kWaitingSeconds))));
  } else {
    Show(selectionBox);
    driver->RestoreOnlineBoard(state.Board());
    if (adManagerIns) adManagerIns->ShowBanner();
  }
  if (opponent.away) driver->ShowOpponentAway(true);
}

engine::Routine GameController::ResumeLeadIn(double seconds) {
  co_await engine::Wait{seconds};
  LeadInOver();
}

}  // namespace game
