// The shell's rematch: the second button of the online result panel, beside its close button.
// After a match between two people it asks the server for another match against the same
// opponent ("RM") and follows the offer's states ("RMR") with its label and the note above it,
// counting down the offer's seconds; when both asked, the server pairs the two as a room does
// ("UC", "PD", "GST") and the panel gives way to the very same match panel and lead-in. After a
// robot match it reads "Play again" and enters the same room once more. The close button keeps
// its way home ("HOME").
//
// Not the offer itself (the server's) nor its reading (RematchOffer).
#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "game/board/PlayingController.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/online/OnlineRequests.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/online/RematchOffer.hpp"
#include "game/online/ResultTable.hpp"
#include "game/present/AdManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

// Below "MultiplayerGameOverPanel".
constexpr std::string_view kButtonPath = "WinPanel/RematchButton";
constexpr std::string_view kLabelPath = "WinPanel/RematchButton/Text";
constexpr std::string_view kNotePath = "WinPanel/RematchNote";
constexpr std::string_view kClosePath = "WinPanel/CloseButton";
// A button that waits for the server cannot be tapped, and looks it.
constexpr float kDimmedAlpha = 0.7f;

// The other player of the match on the panel; null when "PD" named nobody but the local player.
const PlayerInfo* Opponent() {
  const PlayerInfo* other = nullptr;
  if (PlayerDetails::userInfo._id == PlayerData::_myid)
    other = &PlayerDetails::compInfo;
  else if (PlayerDetails::compInfo._id == PlayerData::_myid)
    other = &PlayerDetails::userInfo;
  return other && !other->_id.empty() && other->_id != PlayerData::_myid ? other : nullptr;
}

double SecondsUntil(engine::Clock::Micros end) {
  return engine::Clock::ToSeconds(end - engine::Engine::Current()->clock.Now());
}

}  // namespace

void GameController::OfferRematch() {
  rematchAsked_ = false;
  if (rematchTimer_.Running()) StopCoroutine(rematchTimer_);
  const PlayerInfo* opponent = Opponent();
  if (!opponent) {
    engine::Log::Debug("shell: no rematch offered: the match's records name no opponent");
    ShowRematchStep(RematchStep::None, "");
    return;
  }
  if (opponent->is_robot) {
    // The room of the match: the bet the last room button sent.
    if (NetworkManager::betAmt > 0) ShowRematchStep(RematchStep::PlayAgain, "Play again");
    else ShowRematchStep(RematchStep::None, "");
    return;
  }
  // The opponent left the match: the server keeps no offer for it.
  if (ResultTable::type == "disconnect") {
    ShowRematchStep(RematchStep::None, "");
    return;
  }
  rematchEnds_ = engine::Engine::Current()->clock.Now() + engine::Clock::FromSeconds(kRematchSeconds);
  ShowRematchStep(RematchStep::Offered, "Rematch");
  rematchTimer_ = StartCoroutine(RematchCountdown());
}

void GameController::Rematch() {
  switch (rematchStep_) {
    case RematchStep::Offered:
    case RematchStep::Asked: {
      // Asked second, the pairing follows at once: the server says nothing more before "PD".
      const bool second = rematchStep_ == RematchStep::Asked;
      rematchAsked_ = true;
      ShowRematchStep(second ? RematchStep::Starting : RematchStep::Waiting, second ? "Starting…" : "Waiting…");
      OnlineRequests::Send("RM", OnlineRequests::RMData());
      return;
    }
    case RematchStep::PlayAgain: {
      const int bet = NetworkManager::betAmt;
      LeaveResultPanel();
      ReturnHome();
      // A maintenance kept back during the match has just opened: no room takes anyone now.
      if (IsShown(maintenanceCanvas)) return;
      WaitForOpponent();
      SelectRoom(bet);
      return;
    }
    default:
      engine::Log::Debug("shell: Rematch dropped: the button asks for nothing now");
      return;
  }
}

void GameController::ShowRematchOffer() {
  const bool open = rematchStep_ != RematchStep::None && rematchStep_ != RematchStep::PlayAgain;
  if (!IsShown(multiplayerGameOverPanel) || !open) {
    engine::Log::Debug("shell: rematch state dropped: no rematch on the result panel");
    return;
  }
  using State = RematchOffer::State;
  const State state = RematchOffer::state;
  if (RematchOffer::Ends(state)) {
    rematchAsked_ = false;
    const char* label = state == State::Gone      ? "Opponent left"
                        : state == State::Expired ? "Rematch expired"
                        : state == State::Failed  ? "Rematch failed"
                                                  : "No rematch";
    ShowRematchStep(RematchStep::Ended, label);
    // The word stays a moment, then the button goes.
    if (rematchTimer_.Running()) StopCoroutine(rematchTimer_);
    rematchTimer_ = StartCoroutine(RematchCountdown());
    return;
  }
  if (rematchStep_ == RematchStep::Ended || rematchStep_ == RematchStep::Starting) return;
  if (state == State::Waiting) {
    rematchAsked_ = true;
    ShowRematchStep(RematchStep::Waiting, "Waiting…");
  } else if (state == State::Asked) {
    if (rematchAsked_) ShowRematchStep(RematchStep::Starting, "Starting…");
    else ShowRematchStep(RematchStep::Asked, "Rematch");
  }
}

void GameController::RematchPairing() {
  if (!rematchAsked_ || !IsShown(multiplayerGameOverPanel)) return;
  LeaveResultPanel();
  ReturnHome();
  if (adManagerIns) adManagerIns->HideBanner();
  // The match panel as a room shows it while the opponent is sought: "PD" now fills it and
  // counts the match, and "GST" runs its lead-in.
  WaitForOpponent();
}

void GameController::RematchRefused() {
  if (!rematchAsked_ || !IsShown(multiplayerGameOverPanel)) return;
  // The balance no longer covers the bet: home, with its sign-in, under the refusal.
  LeaveResultPanel();
  ResetToHome();
}

engine::Routine GameController::RematchCountdown() {
  while (IsShown(multiplayerGameOverPanel)) {
    if (rematchStep_ == RematchStep::Ended) {
      co_await engine::Wait{kRematchEndSeconds};
      if (rematchStep_ == RematchStep::Ended) ShowRematchStep(RematchStep::None, "");
      co_return;
    }
    if (rematchStep_ != RematchStep::Offered && rematchStep_ != RematchStep::Waiting &&
        rematchStep_ != RematchStep::Asked)
      co_return;
    const double left = SecondsUntil(rematchEnds_);
    if (left <= 0.0) {
      // The server ends its window no later (it opened it before the result went out), and says
      // nothing when nobody asked.
      ShowRematchStep(RematchStep::Ended, "Rematch expired");
      continue;
    }
    ShowRematchStep(rematchStep_, "");
    // Until the shown whole second changes.
    co_await engine::Wait{left - (std::ceil(left) - 1.0)};
  }
}

void GameController::ShowRematchStep(RematchStep step, std::string_view label) {
  rematchStep_ = step;
  engine::GameObject* button = FindBelow(multiplayerGameOverPanel, kButtonPath, "rematch button");
  if (!button) return;
  const bool shown = step != RematchStep::None;
  button->SetActive(shown);
  if (!label.empty()) SetChildText(multiplayerGameOverPanel, kLabelPath, label);
  const bool tappable = step == RematchStep::Offered || step == RematchStep::Asked || step == RematchStep::PlayAgain;
  if (auto* tap = button->GetComponent<engine::Button>()) tap->interactable = tappable;
  if (auto* image = button->GetComponent<engine::Image>()) image->color.a = tappable ? 1.f : kDimmedAlpha;

  // The note above the two buttons: the open offer and its seconds.
  std::string note;
  const int left = static_cast<int>(std::ceil(std::max(0.0, SecondsUntil(rematchEnds_))));
  const std::string seconds = " " + std::to_string(left) + " s";
  if (step == RematchStep::Offered) note = "Rematch open:" + seconds;
  else if (step == RematchStep::Waiting) note = "Waiting for opponent…" + seconds;
  else if (step == RematchStep::Asked) note = "Rematch? (opponent is ready)" + seconds;
  if (engine::GameObject* noteObject = FindBelow(multiplayerGameOverPanel, kNotePath, "rematch note")) {
    noteObject->SetActive(!note.empty());
    SetChildText(multiplayerGameOverPanel, kNotePath, note);
  }

  // Two buttons side by side as the scene lays them out; the close button alone in the middle.
  engine::GameObject* close = FindBelow(multiplayerGameOverPanel, kClosePath, "result close button");
  auto* closeBox = close ? close->GetComponent<engine::RectTransform>() : nullptr;
  auto* buttonBox = button->GetComponent<engine::RectTransform>();
  if (closeBox && buttonBox) {
    engine::Vec2 at = closeBox->AnchoredPosition();
    at.x = shown ? -buttonBox->AnchoredPosition().x : 0.f;
    closeBox->SetAnchoredPosition(at);
  }
}

void GameController::LeaveResultPanel() {
  rematchAsked_ = false;
  if (rematchTimer_.Running()) StopCoroutine(rematchTimer_);
  ShowRematchStep(RematchStep::None, "");
  // The rings of the match just over would show their last fill on the next one's screen.
  if (PlayingController* driver = PlayingController::instance.Get()) {
    driver->TurnStopTimerAnim(PlayerData::_myid);
    if (const PlayerInfo* opponent = Opponent()) driver->TurnStopTimerAnim(opponent->_id);
  }
}

}  // namespace game
