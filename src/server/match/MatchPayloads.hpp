#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "rules/CellIndex.hpp"
#include "rules/Letter.hpp"
#include "rules/Line.hpp"
#include "server/match/MatchPlayer.hpp"
#include "server/match/Timers.hpp"

namespace server {

// The payloads the match sends, with exactly the keys the client maps and in the order it reads
// them. The client's record mapping fails a whole message on any extra key, so nothing else may
// be added to a player entry.
namespace payload {

// A player entry of "PD": exactly _id, un, pp, socketid, is_robot, coins, btc, mv, soscnt, tut.
nlohmann::ordered_json PlayerInfo(const MatchPlayer& player, std::int64_t bet);
// "PD" for one receiver: "userInfo" is the receiver, "compInfo" the opponent.
nlohmann::ordered_json MatchDetails(const MatchPlayer& receiver, const MatchPlayer& opponent,
                                    std::int64_t bet, const UserId& firstMover, int boardSide);
// "GST" {"timer"}: the turn length in whole seconds (the client wants a decimal integer here).
nlohmann::ordered_json GameStart(Timers::Duration turn);
// "TST" {"tos", "timer"}: the turn length in seconds, fractional when it is not whole.
nlohmann::ordered_json TurnStart(const UserId& mover, Timers::Duration turn);
// "TSTO" {"tos"}.
nlohmann::ordered_json TurnTimedOut(const UserId& mover);
// "MOUR": all six keys always; "SOSDict" empty when the move made no line; "soscnt" the mover's
// total after the move.
nlohmann::ordered_json MoveResult(rules::CellIndex cell, rules::Letter letter, const rules::LineList& lines,
                                  int moverTotal, const UserId& mover);
// A "win"/"lose" entry of "RST": exactly _id, un, pp, soscnt.
nlohmann::ordered_json ResultEntry(const MatchPlayer& player, int score);
// "RST" {"win", "lose", "wincoins", "type"}.
nlohmann::ordered_json Result(const MatchPlayer& winner, int winnerScore, const MatchPlayer& loser,
                              int loserScore, std::int64_t winCoins, const std::string& type);
// The events of private tables, rematches and coming back to a match. Only a client that asked for
// them by a request of its own gets any but "OA" and "MS", which an older client ignores by name.
// "FTR" {"code", "coins", "seconds"}: the private table is open under `code` for `seconds`.
nlohmann::ordered_json TableOpened(const std::string& code, std::int64_t bet, std::int64_t seconds);
// "FJR" {"code", "coins"}: the code was taken; "PD" and "GST" follow once both bets are in escrow.
nlohmann::ordered_json TableJoined(const std::string& code, std::int64_t bet);
// "FX" {"code", "why"}: a code refused, or an open table ended ("expired", "cancelled", ...).
nlohmann::ordered_json TableEnded(const std::string& code, const std::string& why);
// "RMR" {"state"}: "waiting", "asked", "gone", "expired" or "unavailable".
nlohmann::ordered_json RematchState(const std::string& state);
// "OA" {"_id", "away", "seconds"}: the opponent's connection dropped (the seat is kept `seconds`),
// or, with away false, they are back.
nlohmann::ordered_json Away(const UserId& user, bool away, std::int64_t seconds);

// An empty object, for the payloads the client does not read ("WRR", "GSTO").
nlohmann::ordered_json Empty();

}  // namespace payload
}  // namespace server
