#pragma once

#include <functional>
#include <string_view>

namespace game {

// The records the network side has just read and stored, told to the screens above it without
// knowing which they are. The readers (net/, online/) keep what came; the shell, on top,
// subscribes once and decides what each record opens or updates, reading the stored record.
// Listeners run in the order they subscribed, on the main thread, inside the message's handler.
enum class RecordEvent {
  SignedIn,           // the user record of a sign-in ("SPR"): the home screen
  OnlineEntry,        // the user record of the online entry ("OMR"): the daily-bonus check
  OnlineLobby,        // after OnlineEntry and the online handlers' own part: the colour panel
  Coins,              // "UC": `detail` is the balance as the server wrote it
  Leaderboard,        // "LBR": Leaderboard's list and rank
  Profile,            // "DUPR": Duprofile's record
  VideoToPlay,        // "VDR": the video counters are stored; the video plays
  VideoPaid,          // "SVDR": the video counters are stored; the reward came
  DailyBonusClaimed,  // "CCR"
  UpdatePrompt,       // the version verdict (VersionCheck's fu and upv), an update offered or forced
  MaintenanceNotice,  // "MMN": MMNStart's time and text
  Maintenance,        // "MM", or the maintenance a "CONFIG" carries: MMOpen's time and text
  RoomAccepted,       // "BTCR": the bet is accepted; the waiting request follows
  OutOfWings,         // "OUC": the balance does not cover the bet
  MatchPlayers,       // "PD": PlayerDetails' players, first mover and board size
  MatchStart,         // "GST": the lead-in begins
  MatchResult,        // "RST": ResultTable's result
  MatchResumed,       // "MS": MatchState's whole match, come back to after a sign-in
  // A private table (FriendTable's record):
  FriendTableOpened,   // "FTR": the code of the table the user opened
  FriendTableTaken,    // "FJR": the friend's table is taken; the pairing follows
  FriendTableRefused,  // "FX": a code refused or a table ended, and why
  RematchState,        // "RMR": RematchOffer's state of the rematch offer
};

// `what` names the record for the log; `detail` carries the one value an event names, else empty.
// A listener answers whether it took the record: false when it has no screens to show it on.
using RecordListener = std::function<bool(RecordEvent event, std::string_view detail)>;

// Listeners are process-wide state, cleared for every test through engine::ProcessState.
void ListenToRecords(RecordListener listener);
// Tells every listener. When none took it, the rest of the record's message is abandoned: a
// MessageError "no shell for <what>", so the dispatcher reports the message as dropped.
void FollowRecord(RecordEvent event, std::string_view what, std::string_view detail = {});

}  // namespace game
