#include "game/online/OnlineRegistration.hpp"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/Shell.hpp"
#include "game/board/OnlineLink.hpp"
#include "game/board/PlayingController.hpp"
#include "game/net/ResHandlers.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/online/FriendTable.hpp"
#include "game/online/MatchState.hpp"
#include "game/online/MoveResponse.hpp"
#include "game/online/OnlineRequests.hpp"
#include "game/online/OpponentAway.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/online/RematchOffer.hpp"
#include "game/online/ResultTable.hpp"
#include "game/online/TSTOData.hpp"
#include "game/online/TurnStartTimer.hpp"

namespace game {
namespace {

void Ignore(std::string_view, const nlohmann::ordered_json*) {}

// The match driver's view of the online records and its way to the server.
class RecordsLink final : public OnlineLink {
 public:
  int BoardSize() const override { return PlayerDetails::boardsize; }
  const PlayerInfo& UserInfo() const override { return PlayerDetails::userInfo; }
  const PlayerInfo& CompInfo() const override { return PlayerDetails::compInfo; }
  const std::string& FirstMover() const override { return PlayerDetails::tos; }
  float TurnLength() const override { return TurnStartTimer::tstTimer; }
  int MoverScore() const override { return MoveResponse::soscnt; }
  void SendMove(const Cell& cell) override { OnlineRequests::SendMOU(cell); }
  void AskProfile(std::string_view userId) override { OnlineRequests::Send("DUP", OnlineRequests::DUPData(userId)); }
};

// ---- Private tables: "FTR", "FJR" and "FX" ----
// A table's creator hears of the friend only through the pairing itself ("UC", "PD", "GST"),
// which the shell follows as a room pairing.
void RegisterFriendTables() {
  SetResHandler("FTR", [](std::string_view en, const nlohmann::ordered_json* data) {
    FriendTable::ReadFTR(data);
    FollowRecord(RecordEvent::FriendTableOpened, en);
  });
  SetResHandler("FJR", [](std::string_view en, const nlohmann::ordered_json* data) {
    FriendTable::ReadFJR(data);
    FollowRecord(RecordEvent::FriendTableTaken, en);
  });
  SetResHandler("FX", [](std::string_view en, const nlohmann::ordered_json* data) {
    FriendTable::ReadFX(data);
    FollowRecord(RecordEvent::FriendTableRefused, en);
  });
}

}  // namespace

void RegisterOnline(engine::Engine& engine) {
  OnlineLink::Install(std::make_unique<RecordsLink>());
  SetResHandler("PD",
                [](std::string_view, const nlohmann::ordered_json* data) { PlayerDetails::PlayerDataFromDict(data); });
  SetResHandler("GST", [](std::string_view, const nlohmann::ordered_json* data) { PlayerDetails::GetGSTData(data); });
  SetResHandler("GSTO", Ignore);
  SetResHandler("MOUR", [](std::string_view, const nlohmann::ordered_json* data) { MoveResponse::GetMOURData(data); });
  SetResHandler("TST", [](std::string_view, const nlohmann::ordered_json* data) { TurnStartTimer::GettstData(data); });
  SetResHandler("TSTO", [](std::string_view, const nlohmann::ordered_json* data) { TSTOData::GettstoData(data); });
  SetResHandler("RST", [](std::string_view en, const nlohmann::ordered_json* data) {
    ResultTable::Read(data);
    FollowRecord(RecordEvent::MatchResult, en);
  });
  SetResHandler("BTCR",
                [](std::string_view en, const nlohmann::ordered_json*) { FollowRecord(RecordEvent::RoomAccepted, en); });
  SetResHandler("WRR", Ignore);
  SetResHandler("OUC",
                [](std::string_view en, const nlohmann::ordered_json*) { FollowRecord(RecordEvent::OutOfWings, en); });

  // "OMR": the user record and its follow-up belong to the account records, registered before this;
  // once they have run, the dispatcher opens the lobby's colour panel. A record that fails to read
  // opens nothing.
  const ResHandler* record = FindResHandler("OMR");
  ResHandler stored = record ? *record : ResHandler{};
  SetResHandler("OMR", [stored](std::string_view en, const nlohmann::ordered_json* data) {
    if (stored) stored(en, data);
    FollowRecord(RecordEvent::OnlineLobby, en);
  });

  // ---- Coming back to a running match: its whole state after a sign-in ("MS"), the opponent's
  // connection gone or back ("OA"), and the result, which ends the opponent's away mark ----
  SetResHandler("MS", [](std::string_view, const nlohmann::ordered_json* data) { MatchState::GetMSData(data); });
  SetResHandler("OA", [](std::string_view, const nlohmann::ordered_json* data) { OpponentAway::GetOAData(data); });
  const ResHandler* result = FindResHandler("RST");
  ResHandler shown = result ? *result : ResHandler{};
  SetResHandler("RST", [shown](std::string_view en, const nlohmann::ordered_json* data) {
    OpponentAway::away = false;
    if (PlayingController* driver = PlayingController::instance.Get()) driver->HideAwayMarks();
    if (shown) shown(en, data);
  });

  // ---- The match under way before this device's lead-in is over ----
  // Its frames ran slower than the server's clock (a slow phone or tab, a long frame cut short),
  // so the server's lead-in ended first and the match's messages come to a board not yet built.
  // Each of them ends the lead-in at once before it applies: a letter, a line, a score, a turn or
  // the result is never dropped for want of a board. A message found bad still ends it: the
  // server sent it, so its match has begun. Wrapped last, so they run ahead of all the rest.
  for (const char* en : {"TST", "MOUR", "TSTO", "RST"}) {
    const ResHandler* found = FindResHandler(en);
    ResHandler apply = found ? *found : ResHandler{};
    SetResHandler(en, [apply](std::string_view name, const nlohmann::ordered_json* data) {
      if (Shell* shell = Shell::Current()) shell->EndLeadIn();
      if (apply) apply(name, data);
    });
  }

  RegisterFriendTables();

  // ---- Rematch: "RMR" ----
  SetResHandler("RMR", [](std::string_view en, const nlohmann::ordered_json* data) {
    RematchOffer::GetRMRData(data);
    FollowRecord(RecordEvent::RematchState, en);
  });

  // A seat picture of the online playing screen asks for that player's profile.
  engine.bindings.Add("PlayingController.GetUserData", [](engine::GameObject& sender, std::string_view) {
    if (PlayingController* driver = PlayingController::instance.Get()) driver->GetUserData(sender);
    else engine::Log::Debug("online: GetUserData dropped: no match driver");
  });
}

}  // namespace game
