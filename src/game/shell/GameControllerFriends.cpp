// The shell's private tables: the bet picker, the code panel of the table the user opened and the
// Enter-code panel of a friend's table, all over the room panel; the refusals said on them; and
// the way from either side into the match panel and lead-in that a room pairing goes through.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/online/FriendTable.hpp"
#include "game/online/OnlineRequests.hpp"
#include "game/present/AdManager.hpp"
#include "game/present/GeneralSharing.hpp"
#include "game/shell/GameController.hpp"

namespace game {
namespace {

constexpr std::string_view kBetPanel = "FriendBetPanel";
constexpr std::string_view kCodePanel = "FriendCodePanel";
constexpr std::string_view kEnterPanel = "EnterCodePanel";

engine::GameObject* Panel(const engine::Ref<engine::GameObject>& mainCanvas, std::string_view name) {
  engine::GameObject* panel = mainCanvas ? mainCanvas->Find(name) : nullptr;
  if (!panel) engine::Log::Debug("shell: no friend panel \"" + std::string(name) + "\" on the main canvas");
  return panel;
}

bool Showing(engine::GameObject* panel) { return panel && panel->ActiveSelf(); }

void SetShownPanel(engine::GameObject* panel, bool shown) {
  if (panel) panel->SetActive(shown);
}

engine::GameObject* Widget(engine::GameObject* panel, std::string_view path) {
  engine::GameObject* found = panel ? panel->Find(path) : nullptr;
  if (panel && !found)
    engine::Log::Debug("shell: friend widget \"" + std::string(path) + "\" not found below \"" + panel->Name() + "\"");
  return found;
}

void Say(engine::GameObject* panel, std::string_view path, std::string_view value) {
  engine::GameObject* object = Widget(panel, path);
  if (auto* text = object ? object->GetComponent<engine::Text>() : nullptr) text->text = std::string(value);
}

void SetWidgetShown(engine::GameObject* panel, std::string_view path, bool shown) {
  if (engine::GameObject* object = Widget(panel, path)) object->SetActive(shown);
}

engine::InputField* CodeField(engine::GameObject* enterPanel) {
  engine::GameObject* object = Widget(enterPanel, "Bg/CodeField");
  return object ? object->GetComponent<engine::InputField>() : nullptr;
}

// "good for 10 minutes", or seconds when the life is not whole minutes.
std::string LifeText(int seconds) {
  if (seconds >= 60 && seconds % 60 == 0) {
    const int minutes = seconds / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  return std::to_string(seconds) + " seconds";
}

}  // namespace

std::string GameController::FriendRefusalText(std::string_view why, FriendSide side) {
  const bool creator = side == FriendSide::Creator;
  if (why == "unknown") return "No table has this code. Check it and try again.";
  if (why == "expired")
    return creator ? "Your code has expired. Open a new table to play." : "This code has expired. Ask your friend for a new one.";
  if (why == "taken") return "This table is already taken.";
  if (why == "own") return "This is your own table. Send the code to a friend.";
  if (why == "limit") return "Too many wrong codes. Try again in a few minutes.";
  if (why == "maintenance") return "The server is under maintenance. Try again later.";
  if (why == "failed") return "The match could not start. Please try again.";
  if (why == "bet") return "This bet is not offered. Pick one of the rooms' bets.";
  if (why == "busy") return "You are already waiting for a match.";
  if (why == "cancelled") return creator ? "Your table was closed." : "Your friend closed this table.";
  return "This code cannot be used.";
}

void GameController::OpenFriendBetPanel() {
  engine::GameObject* panel = Panel(mainCanvas, kBetPanel);
  if (!panel) return;
  friendSide = FriendSide::Creator;
  Say(panel, "Bg/Message", "");
  panel->SetActive(true);
}

void GameController::OpenFriendTable(int bet) {
  if (adManagerIns) adManagerIns->HideBanner();
  friendSide = FriendSide::Creator;
  NetworkManager::betAmt = bet;
  Say(Panel(mainCanvas, kBetPanel), "Bg/Message", "");
  OnlineRequests::Send("FT", OnlineRequests::BTCData(bet));
}

void GameController::CloseFriendBetPanel() {
  SetShownPanel(Panel(mainCanvas, kBetPanel), false);
  friendSide = FriendSide::None;
}

void GameController::OpenFriendCodePanel() {
  engine::GameObject* picker = Panel(mainCanvas, kBetPanel);
  engine::GameObject* panel = Panel(mainCanvas, kCodePanel);
  if (!Showing(picker) && !Showing(panel)) {
    // The picker was closed before the answer came: nobody waits at this table, so it goes.
    engine::Log::Debug("shell: table " + FriendTable::code + " opened after its picker closed; cancelled");
    OnlineRequests::Send("FC", OnlineRequests::BLData());
    return;
  }
  friendSide = FriendSide::Creator;
  friendTableOpen = true;
  NetworkManager::betAmt = FriendTable::coins;
  SetShownPanel(picker, false);
  Say(panel, "Bg/CodeBox/Code", FriendTable::code);
  Say(panel, "Bg/Label", "Your table code, good for " + LifeText(FriendTable::seconds));
  Say(panel, "Bg/Bet", "Bet: " + std::to_string(FriendTable::coins) + " wings");
  Say(panel, "Bg/Message", "");
  SetWidgetShown(panel, "Bg/Waiting", true);
  SetWidgetShown(panel, "Bg/ShareButton", true);
  SetShownPanel(panel, true);
}

void GameController::ShareFriendCode() {
  if (!friendTableOpen) {
    engine::Log::Debug("shell: share of a table code dropped: no table is open");
    return;
  }
  auto* sharing = Owner().GetComponent<GeneralSharing>();
  if (!sharing) {
    engine::Log::Debug("shell: share dropped: no GeneralSharing on the shell's object");
    return;
  }
  sharing->StartShare(GeneralSharing::TableInvitation(FriendTable::code, FriendTable::linkBase));
}

void GameController::CancelFriendTable() {
  if (friendTableOpen) OnlineRequests::Send("FC", OnlineRequests::BLData());
  friendTableOpen = false;
  friendSide = FriendSide::None;
  SetShownPanel(Panel(mainCanvas, kCodePanel), false);
}

void GameController::OpenEnterCodePanel() {
  engine::GameObject* panel = Panel(mainCanvas, kEnterPanel);
  if (!panel) return;
  friendSide = FriendSide::Joiner;
  Say(panel, "Bg/Message", "");
  if (engine::InputField* field = CodeField(panel)) {
    if (!friendFieldHooked) {
      // Upper-cased as typed (and a pasted code's spaces dropped), so the field shows the code as
      // the friend's screen does.
      field->onValueChanged.push_back([handle = engine::Ref<engine::InputField>(field)](const std::string& text) {
        if (handle) handle->SetTextWithoutNotify(FriendTable::Normalised(text));
      });
      friendFieldHooked = true;
    }
    field->SetTextWithoutNotify(FriendTable::linkCode);
    FriendTable::linkCode.clear();
  }
  panel->SetActive(true);
}

void GameController::OfferLinkedTable() {
  if (FriendTable::linkCode.empty()) return;
  engine::Log::Info("shell: the page's link brought table code " + FriendTable::linkCode);
  OpenEnterCodePanel();
}

void GameController::JoinFriendTable() {
  engine::GameObject* panel = Panel(mainCanvas, kEnterPanel);
  engine::InputField* field = CodeField(panel);
  if (!field) return;
  field->EndEdit();
  const std::string code = FriendTable::Normalised(field->Text());
  if (code.size() != FriendTable::kCodeLength) {
    Say(panel, "Bg/Message", "Type all 6 characters of the code.");
    return;
  }
  if (!FriendTable::IsCode(code)) {
    Say(panel, "Bg/Message", "Codes have no 0, 1, O, I, L or Z. Check the code.");
    return;
  }
  if (adManagerIns) adManagerIns->HideBanner();
  friendSide = FriendSide::Joiner;
  Say(panel, "Bg/Message", "");
  OnlineRequests::Send("FJ", FriendTable::FJData(code));
}

void GameController::CloseEnterCodePanel() {
  if (engine::InputField* field = CodeField(Panel(mainCanvas, kEnterPanel))) field->EndEdit();
  SetShownPanel(Panel(mainCanvas, kEnterPanel), false);
  friendSide = FriendSide::None;
}

void GameController::FriendTableTaken() {
  engine::GameObject* panel = Panel(mainCanvas, kEnterPanel);
  if (!Showing(panel)) {
    // Taken, and the match is on its way: the user left the panel meanwhile, so leaves the match.
    engine::Log::Debug("shell: table " + FriendTable::code + " taken after its panel closed; leaving");
    OnlineRequests::Send("BL", OnlineRequests::BLData());
    return;
  }
  NetworkManager::betAmt = FriendTable::coins;
  SetShownPanel(panel, false);
  // The room pairing's match panel: the user, and the opponent sought until "PD" names them.
  WaitForOpponent();
}

void GameController::FriendPairingArrived() {
  engine::GameObject* panel = Panel(mainCanvas, kCodePanel);
  if (Showing(panel) && friendTableOpen) {
    SetShownPanel(panel, false);
    WaitForOpponent();
  }
  // From here the match is a room match's: no refusal of a table concerns it.
  friendTableOpen = false;
  friendSide = FriendSide::None;
}

void GameController::FriendTableRefused() {
  const std::string& why = FriendTable::why;
  engine::GameObject* enter = Panel(mainCanvas, kEnterPanel);
  engine::GameObject* code = Panel(mainCanvas, kCodePanel);
  engine::GameObject* picker = Panel(mainCanvas, kBetPanel);
  if (Showing(enter)) {
    Say(enter, "Bg/Message", FriendRefusalText(why, FriendSide::Joiner));
    return;
  }
  // The end of a table other than the one shown (one cancelled before it) concerns no panel.
  const bool tableEnd = why == "cancelled" || why == "expired";
  const bool otherTable = !FriendTable::refusedCode.empty() && FriendTable::refusedCode != FriendTable::code;
  if (Showing(code) && friendTableOpen && !(tableEnd && otherTable)) {
    // The table has ended: nothing is left to share or wait for.
    friendTableOpen = false;
    Say(code, "Bg/Message", FriendRefusalText(why, FriendSide::Creator));
    SetWidgetShown(code, "Bg/Waiting", false);
    SetWidgetShown(code, "Bg/ShareButton", false);
    return;
  }
  if (Showing(picker) && !tableEnd) {
    Say(picker, "Bg/Message", FriendRefusalText(why, FriendSide::Creator));
    return;
  }
  if (why == "failed" && friendSide != FriendSide::None && IsShown(matchDetailsPanel)) {
    // The pairing was undone (an escrow failed): back to the panel it started from, which says so.
    CancelWaitForJoin();
    Hide(matchDetailsPanel);
    engine::GameObject* origin = friendSide == FriendSide::Joiner ? enter : picker;
    Say(origin, "Bg/Message", FriendRefusalText(why, friendSide));
    SetShownPanel(origin, true);
    Show(selectRoomPanel);
    return;
  }
  engine::Log::Debug("shell: \"FX\" " + why + " dropped: no friend panel shows");
}

void GameController::CloseFriendPanels() {
  for (std::string_view name : {kBetPanel, kCodePanel, kEnterPanel}) SetShownPanel(Panel(mainCanvas, name), false);
  friendTableOpen = false;
  friendSide = FriendSide::None;
}

}  // namespace game
