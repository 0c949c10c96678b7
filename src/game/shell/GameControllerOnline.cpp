// The shell's online half: entering online play, the lobby (colour, room, match panel and the
// lead-in to the online playing screen), the online result panel and leaving an online match.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Text.hpp"
#include "game/board/PlayingController.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/UserData.hpp"
#include "game/online/OnlineRequests.hpp"
#include "game/online/OpponentAway.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/online/ResultTable.hpp"
#include "game/present/AdManager.hpp"
#include "game/present/WingAnim.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

// Reaches the server through boardSize in ConnectWithPlayer. The offline pick lives in bSize, so
// neither size overwrites the other.
constexpr int kOnlineBoardSize = 7;
// The three pauses of WaitForJoin in the order they run: 0.5 + 3 + 2 gives 5.5 seconds from the
// accepted start to OpenPlayingScreen.
constexpr double kLeadInFirstSeconds = 0.5;
constexpr double kLeadInCoinSeconds = 3.0;
constexpr double kLeadInWaitingSeconds = 2.0;

// Gives null for a missing parent as well as a missing child, and logs which it was, so the
// helpers below turn a missing widget into a skipped step.
engine::GameObject* Below(const engine::Ref<engine::GameObject>& parent, std::string_view path) {
  engine::GameObject* found = parent ? parent->Find(path) : nullptr;
  if (!found)
    engine::Log::Debug("shell: online widget \"" + std::string(path) + "\" not found below " +
                       (parent ? "\"" + parent->Name() + "\"" : std::string("a missing panel")));
  return found;
}

void SetActive(const engine::Ref<engine::GameObject>& parent, std::string_view path, bool active) {
  if (engine::GameObject* object = Below(parent, path)) object->SetActive(active);
}

void SetText(const engine::Ref<engine::GameObject>& parent, std::string_view path, std::string_view value) {
  engine::GameObject* object = Below(parent, path);
  if (auto* text = object ? object->GetComponent<engine::Text>() : nullptr) text->text = std::string(value);
}

// Picture and user id are set together, so a reused picture does not keep the id of an earlier
// opponent.
void SetPicture(const engine::Ref<engine::GameObject>& parent, std::string_view path, std::string_view reference,
                std::string_view userId) {
  engine::GameObject* object = Below(parent, path);
  auto* image = object ? object->GetComponent<ProfileImage>() : nullptr;
  if (!image) {
    engine::Log::Debug("shell: online picture \"" + std::string(path) + "\" carries no ProfileImage");
    return;
  }
  image->SetProfileImage(reference);
  image->SetUserID(userId);
}

// The result panel's two sides from the record: pictures and names, and the SOS counts when asked.
void ShowResultPlayers(const engine::Ref<engine::GameObject>& panel, bool counts) {
  SetPicture(panel, "WinUserProfile/Image", ResultTable::winUser.pp, ResultTable::winUser._id);
  SetText(panel, "WinUserName", ResultTable::winUser.un);
  SetPicture(panel, "LoseUserProfile/Image", ResultTable::loseUser.pp, ResultTable::loseUser._id);
  SetText(panel, "LoseUserName", ResultTable::loseUser.un);
  if (!counts) return;
  SetText(panel, "WinSOSCount", "SOS : " + ResultTable::winUser.soscnt);
  SetText(panel, "LoseSOSCount", "SOS : " + ResultTable::loseUser.soscnt);
}


}  // namespace

void GameController::TwoPlayerOnline() {
  PlayingController::isComputer = false;
  PlayingController::isLocalPlayer = false;
  PlayingController::isOnlinePlayer = true;
  // With an update forced the step goes no further than the update prompt, which the connecting
  // panel would cover.
  if (!isFUTrue) Show(connectingPanel);
  std::string tag;
  if (PlayerData::ultType == PrefKeys::kLoginGuest)
    tag = "OM";
  else if (PlayerData::ultType == PrefKeys::kLoginSocial)
    tag = "OMFB";
  if (tag.empty()) {
    engine::Log::Debug("shell: online entry dropped: login type \"" + PlayerData::ultType +
                       "\" is neither Guest nor FB");
    return;
  }
  if (NetworkManager* network = NetworkManager::ForRequest("online entry")) network->CheckSocketConnected(tag);
}

void GameController::OpenSelectPlayerColorPanel() {
  Hide(connectingPanel);
  if (adManagerIns) adManagerIns->ShowBanner();
  // Has to be set before ConnectWithPlayer, which sends boardSize with the WR request.
  boardSize = kOnlineBoardSize;
  Show(SelectPlayerColorPanel);
}

void GameController::OpenSelectRoomPanel() {
  if (adManagerIns) adManagerIns->ShowBanner();
  myColor = myClr;
  Hide(SelectPlayerColorPanel);
  Show(selectRoomPanel);
  // The balance of the server's latest user record, not the profile's: the sign-in's, or the
  // online entry's when that came later (or alone: the online button right after home, before the
  // sign-in record); the profile's only when no record has come in this run.
  engine::GameObject* coins = selectRoomPanel ? selectRoomPanel->FindInDescendants("UserCoins") : nullptr;
  if (auto* text = coins ? coins->GetComponent<engine::Text>() : nullptr)
    text->text = !LatestUserRecord::coins.empty() ? LatestUserRecord::coins : PlayerData::myCoins;
  else
    engine::Log::Debug("shell: the room panel has no \"UserCoins\" text");
  OfferLinkedTable();
}

void GameController::SelectRoom(int betAmount) {
  if (adManagerIns) adManagerIns->HideBanner();
  // Kept because ConnectWithPlayer needs the bet again: a pick of 100 sends BTC with 100 now and
  // WR with 100 and size 7 later.
  NetworkManager::betAmt = betAmount;
  OnlineRequests::Send("BTC", OnlineRequests::BTCData(betAmount));
}

// Relies on SelectRoom for the bet and on OpenSelectPlayerColorPanel for the size; both must have
// run before.
void GameController::ConnectWithPlayer() {
  OnlineRequests::Send("WR", OnlineRequests::WRData(NetworkManager::betAmt, boardSize));
  WaitForOpponent();
}

// Puts the match panel into its searching state. The panel is reused, so the widgets that
// SetMatchPanel and WaitForJoin changed for an earlier opponent are set back here.
void GameController::WaitForOpponent() {
  Hide(selectRoomPanel);
  // This panel also marks that the user is still in the lobby: WaitForOpponentJoin drops a start
  // when it is not showing.
  Show(matchDetailsPanel);
  Show(matchPanel);
  SetActive(matchPanel, "verses", true);
  SetActive(matchPanel, "EmptyBox", false);
  SetActive(matchPanel, "WingsBox", false);
  SetPicture(matchPanel, "UserImage/Image", PlayerData::ppID, PlayerData::_myid);
  SetText(matchPanel, "UserName", PlayerData::userName);
  SetActive(matchPanel, "OpponentImage/Image/SearchUser", true);
  SetText(matchPanel, "OpponentName", "???");
}

void GameController::SetMatchPanel() {
  // Paired: the server plays this match out whatever comes, maintenance included.
  if (IsShown(matchDetailsPanel)) onlineMatchOn_ = true;
  const bool iAmUserInfo = PlayerData::_myid == PlayerDetails::userInfo._id;
  const PlayerInfo& own = iAmUserInfo ? PlayerDetails::userInfo : PlayerDetails::compInfo;
  const PlayerInfo& opponent = iAmUserInfo ? PlayerDetails::compInfo : PlayerDetails::userInfo;
  SetPicture(matchPanel, "UserImage/Image", own.pp, own._id);
  SetText(matchPanel, "UserName", own.un);
  SetActive(matchPanel, "OpponentImage/Image/SearchUser", false);
  SetPicture(matchPanel, "OpponentImage/Image", opponent.pp, opponent._id);
  SetText(matchPanel, "OpponentName", opponent.un);
}

void GameController::WaitForOpponentJoin() {
  // A start that reaches a user who has left the lobby (it crossed their leaving on the way) would
  // open the online screen over home, or rebuild the board of a running match.
  if (!IsShown(matchDetailsPanel)) {
    engine::Log::Debug("shell: match start dropped: the lobby's match panel is not showing");
    return;
  }
  // A new match: an away mark of an earlier one (left without its result) is not this opponent's.
  OpponentAway::away = false;
  std::erase_if(joinRoutines_, [](const engine::RoutineRef& routine) { return !routine.Running(); });
  joinRoutines_.push_back(StartCoroutine(WaitForJoin()));
}

void GameController::CancelWaitForJoin() {
  bool stopped = false;
  for (const engine::RoutineRef& routine : joinRoutines_) {
    if (!routine.Running()) continue;
    StopCoroutine(routine);
    stopped = true;
  }
  joinRoutines_.clear();
  // ResetPlaying calls this on each way home, also when no lead-in was running; then the coin
  // flight is left alone.
  if (!stopped) return;
  // The lead-in's coin flight ends with it: no more waves, and the coins under way go, so a later
  // match panel does not show them frozen where they were.
  auto* wings = Owner().GetComponent<WingAnim>();
  if (!wings) return;
  wings->CancelInvoke(WingAnim::kInitWingsName);
  if (engine::GameObject* layer = wings->matchWingParent.Get())
    for (const auto& coin : layer->Children()) engine::Engine::Current()->GetScene().Destroy(coin.get());
}

engine::Routine GameController::WaitForJoin() {
  co_await engine::Wait{kLeadInFirstSeconds};
  SetActive(matchPanel, "verses", false);
  SetActive(matchPanel, "EmptyBox", true);
  SetActive(matchPanel, "WingsBox", false);
  if (auto* wings = Owner().GetComponent<WingAnim>())
    wings->WingsAnim();
  else
    engine::Log::Debug("shell: no WingAnim next to the shell; the match coin flight does not run");
  co_await engine::Wait{kLeadInCoinSeconds};
  ShowLeadInSeats();
  co_await engine::Wait{kLeadInWaitingSeconds};
  LeadInOver();
}

void GameController::ShowLeadInSeats() {
  Hide(matchPanel);
  Hide(homePanel);
  Show(waitingPanel);
  Show(multiplayerPlayingScreen);
  if (PlayingController* driver = PlayingController::instance.Get()) driver->SetUserNamesImg();
}

void GameController::EndLeadIn() {
  const bool running =
      std::any_of(joinRoutines_.begin(), joinRoutines_.end(), [](const engine::RoutineRef& r) { return r.Running(); });
  if (!running) return;
  // Each message is handled whole before the next, so this one finds the board built, the seats
  // laid and play opened, as at the lead-in's own end.
  engine::Log::Debug("shell: the match began before the lead-in's end here; the board opens now");
  CancelWaitForJoin();
  ShowLeadInSeats();
  LeadInOver();
}

void GameController::LeadInOver() {
  OpenPlayingScreen();
  const PlayerInfo& opponent =
      PlayerDetails::userInfo._id == PlayerData::_myid ? PlayerDetails::compInfo : PlayerDetails::userInfo;
  PlayingController* driver = PlayingController::instance.Get();
  if (driver && OpponentAway::away && !OpponentAway::_id.empty() && OpponentAway::_id == opponent._id)
    driver->ShowOpponentAway(true);
}

void GameController::OpenPlayingScreen() {
  SetActive(matchPanel, "WingsBox", false);
  Hide(matchPanel);
  Hide(waitingPanel);
  // Stays up until this last step of the lead-in; once it is hidden, a further match start is
  // dropped by WaitForOpponentJoin.
  Hide(matchDetailsPanel);
  Show(selectionBox);
  if (PlayingController* driver = PlayingController::instance.Get())
    driver->SetBoardOnStart();
  else
    engine::Log::Debug("shell: no match driver; the online board is not built");
  if (adManagerIns) adManagerIns->ShowBanner();
}

// Takes the full quit path even if the lead-in has begun: QuitMultiplayerGame goes home through
// ResetPlaying, which cancels it.
void GameController::BackFromMatchDetails() {
  Hide(matchDetailsPanel);
  QuitMultiplayerGame();
}

void GameController::OpenOutOfWings() {
  Show(notEnoughWingsPanel);
  Hide(selectRoomPanel);
  // The server may also refuse once the pairing has begun (the balance fell meanwhile): the match
  // panel would otherwise stay up under the refusal, searching for good.
  Hide(matchDetailsPanel);
}

void GameController::CloseNotEnoughWingsPanel() {
  Hide(notEnoughWingsPanel);
  // The lobby attempt ends here, so the colour choice starts again from Red.
  ResetBoardColorSelectionMenu();
}

void GameController::GetRSTData(const nlohmann::ordered_json* data) {
  // The result goes into the static ResultTable first, because the win screen reads its type and
  // both players from there.
  ResultTable::Read(data);
  OpenMultiplayerWinScreen();
}

void GameController::OpenMultiplayerWinScreen() {
  Show(multiplayerGameOverPanel);
  engine::Ref<engine::GameObject> panel = Below(multiplayerGameOverPanel, "WinPanel");
  SetActive(panel, "LeftTxt", false);
  SetText(panel, "WinSOSCount", "0");
  SetText(panel, "LoseSOSCount", "0");
  if (ResultTable::type == "tie") {
    SetText(panel, "ParaText", "Match Draw");
    SetActive(panel, "Draw", true);
    SetActive(panel, "Oops", false);
    SetActive(panel, "Cong", false);
    SetActive(panel, "Crown", false);
    // Both players of this draw, never the previous match's: the record's two sides, counts left at 0.
    ShowResultPlayers(panel, false);
    return;
  }
  if (PlayerData::_myid == ResultTable::winUser._id) {
    if (ResultTable::type == "disconnect") {
      SetActive(panel, "LeftTxt", true);
      SetText(panel, "LeftTxt", "Opponent Left!");
    } else if (ResultTable::type == "time_out") {
      SetActive(panel, "LeftTxt", true);
      SetText(panel, "LeftTxt", "Opponent Time-Out!");
    }
    SetText(panel, "ParaText", "You win " + std::to_string(ResultTable::wincoins) + " wings");
    SetActive(panel, "Cong", true);
    SetActive(panel, "Oops", false);
  } else {
    if (ResultTable::type == "time_out") {
      SetActive(panel, "LeftTxt", true);
      SetText(panel, "LeftTxt", "Time-Out!");
    }
    SetText(panel, "ParaText", "You Lost!");
    SetActive(panel, "Oops", true);
    SetActive(panel, "Cong", false);
  }
  SetActive(panel, "Draw", false);
  SetActive(panel, "Crown", true);
  ShowResultPlayers(panel, true);
}

void GameController::CloseWinScreen() {
  StartInterstitialPreLoader();
  engine::Ref<engine::GameObject> panel = Below(multiplayerGameOverPanel, "WinPanel");
  SetActive(panel, "Draw", false);
  SetActive(panel, "Cong", false);
  SetActive(panel, "Oops", false);
  Hide(multiplayerGameOverPanel);
  Hide(multiplayerPlayingScreen);
  Hide(selectionBox);
  // Goes out before ResetToHome, which issues its own sign-in step; QuitMultiplayerGame sends its
  // message after the reset instead.
  OnlineRequests::Send("HOME", OnlineRequests::HOMEData());
  ResetToHome();
}

// Only asks the question; the match is left untouched until StayInMultiplayerGame or
// QuitMultiplayerGame answers.
void GameController::MultiplayerHome() {
  if (adManagerIns) adManagerIns->RequestMiddleBanner();
  Show(multiplayerQuitGamePanel);
}

void GameController::StayInMultiplayerGame() {
  // Cleared even without an ad manager, so the flag does not outlast the quit panel.
  isMiddleBannerVisible = false;
  if (adManagerIns) adManagerIns->DestroyMiddleBanner();
  Hide(multiplayerQuitGamePanel);
}

// Reached from the lobby through BackFromMatchDetails, so it has to work before a board exists as
// well as in a running match.
void GameController::QuitMultiplayerGame() {
  isMiddleBannerVisible = false;
  if (adManagerIns) {
    adManagerIns->DestroyMiddleBanner();
    adManagerIns->HideBanner();
  }
  StartInterstitialPreLoader();
  // The turn timers are stopped before ResetToHome, which calls SetForStart on the same driver.
  if (PlayingController* driver = PlayingController::instance.Get()) {
    driver->TurnStopTimerAnim(PlayerData::_myid);
    driver->TurnStopTimerAnim(PlayerDetails::compInfo._id);
  }
  Hide(multiplayerQuitGamePanel);
  ResetToHome();
  // Sent last, when the shell is already back on the home screen and a pending lead-in has been
  // cancelled.
  OnlineRequests::Send("BL", OnlineRequests::BLData());
}

}  // namespace game
