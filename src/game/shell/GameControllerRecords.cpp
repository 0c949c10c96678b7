// What each server record the network side stores opens or updates on the screens: the shell's
// one subscription to the record events. The readers below know nothing of screens.
#include <string>

#include "game/net/Leaderboard.hpp"
#include "game/net/MMNStart.hpp"
#include "game/net/MMOpen.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/VersionCheck.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

void ShowRecord(GameController& shell, RecordEvent event, std::string_view detail) {
  switch (event) {
    case RecordEvent::SignedIn: shell.OpenMenuScreenOnStart(); return;
    case RecordEvent::OnlineEntry: shell.CheckDBFromOM(); return;
    case RecordEvent::OnlineLobby: shell.OpenSelectPlayerColorPanel(); return;
    case RecordEvent::Coins: shell.SetCoinsOnScreens(detail); return;
    case RecordEvent::Leaderboard:
      // The reader refuses a record without a list, so there is one here.
      shell.OpenLeaderBoardCanvas(*Leaderboard::top10List());
      shell.SetUserDataOnLBScreen(Leaderboard::rank);
      return;
    case RecordEvent::Profile: shell.OpenUserProfile(); return;
    case RecordEvent::VideoToPlay:
      shell.SetVideoiconData();
      if (!shell.PlayRewardedVideo()) throw MessageError("no video-ad component to play the video");
      return;
    case RecordEvent::VideoPaid:
      shell.SetVideoiconData();
      shell.RewardVideoArrived();
      shell.OpenRewardPanel();
      return;
    case RecordEvent::DailyBonusClaimed: shell.DBCanvasClose(); return;
    case RecordEvent::UpdatePrompt: shell.VersionCanvasOpen(VersionCheck::fu, VersionCheck::upv); return;
    case RecordEvent::MaintenanceNotice: shell.DisplayMMMessage(MMNStart::start_after, MMNStart::msgtext); return;
    case RecordEvent::Maintenance: shell.MMScreenOpen(MMOpen::remove_after, MMOpen::msgtext); return;
    case RecordEvent::RoomAccepted: shell.ConnectWithPlayer(); return;
    case RecordEvent::OutOfWings:
      shell.RematchRefused();  // a rematch asked for leaves the result panel first
      shell.OpenOutOfWings();
      shell.CloseFriendPanels();  // the refusal of a private table's bet too
      return;
    case RecordEvent::MatchPlayers:
      // A table's creator, still on the code panel, reaches the match panel a room pairing shows.
      shell.FriendPairingArrived();
      // A rematch's pairing, on the result panel, reaches it too.
      shell.RematchPairing();
      shell.SetMatchPanel();
      return;
    case RecordEvent::MatchStart: shell.WaitForOpponentJoin(); return;
    case RecordEvent::MatchResult:
      shell.OpenMultiplayerWinScreen();
      shell.OfferRematch();
      return;
    case RecordEvent::MatchResumed: shell.ResumeOnlineMatch(); return;
    case RecordEvent::FriendTableOpened: shell.OpenFriendCodePanel(); return;
    case RecordEvent::FriendTableTaken: shell.FriendTableTaken(); return;
    case RecordEvent::FriendTableRefused: shell.FriendTableRefused(); return;
    case RecordEvent::RematchState: shell.ShowRematchOffer(); return;
  }
}

}  // namespace

void ListenToRecordsAsShell() {
  ListenToRecords([](RecordEvent event, std::string_view detail) {
    GameController* shell = GameController::gcInstance.Get();
    if (!shell) return false;
    ShowRecord(*shell, event, detail);
    return true;
  });
}

}  // namespace game
