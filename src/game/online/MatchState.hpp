#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/board/CubeIndex.hpp"
#include "game/board/RestoredMatch.hpp"
#include "game/net/PlayerInfo.hpp"

namespace game {

// "MS": the whole state of the online match the signed-in user is seated in, sent after a sign-in
// that comes back to a kept seat (the game restarted, or "ReConnect" after a lost connection). It
// carries what "PD" does ("userInfo", the receiver, and "compInfo"), whose turn it is ("tos"),
// the bet ("coins"), "phase" ("leadin" or "playing"), a turn's length ("timer") and what is left
// of the running one or of the lead-in ("left"), the server's two seats with their scores and
// whether each player is away, every letter in the order played and every line, each with the
// id of the player who wrote it.
//
// The message is read whole before anything is kept: a missing key, a value of the wrong kind, a
// cell or line off the board, a seat or player that is not one of the two, or a match that is not
// the local user's abandons it (MessageError, a Debug line) and leaves the screens as they were,
// so no half-built board is ever shown. A message read in full becomes the match's records
// (PlayerDetails, the turn length) and is told to the screens (RecordEvent::MatchResumed), which
// reopen the online playing screen in it.
//
// It is not the board: Board() hands the board the letters and lines as the device's seat tags,
// and the shell decides the screens.
struct MatchState {
  struct Seat {
    std::string id;
    std::string tag;  // "PlayerOne" or "PlayerTwo", as the server seats them
    int soscnt = 0;
    bool away = false;
  };
  struct Letter {
    CubeIndex cell;
    std::string selector;  // "S_Selector" or "O_Selector"
    std::string owner;     // user id
  };
  struct Line {
    CubeIndex dir;
    CubeIndex centre;
    std::string owner;
  };

  PlayerInfo userInfo;  // the receiver
  PlayerInfo compInfo;
  std::string tos;
  int boardsize = 0;
  int coins = 0;
  bool leadIn = false;
  float timer = 0.f;
  float left = 0.f;
  std::array<Seat, 2> seats;
  std::vector<Letter> cells;
  std::vector<Line> lines;

  // The last "MS" read in full (empty before the first).
  static MatchState last;

  // Reads a payload; MessageError on anything it cannot take.
  static MatchState Read(const nlohmann::ordered_json* data);
  // "MS": Read, keep it in the match's records, then RecordEvent::MatchResumed for the screens.
  static void GetMSData(const nlohmann::ordered_json* data);

  // The seat of user `id` ("PlayerOne" / "PlayerTwo"); empty for anyone else.
  std::string SeatOf(const std::string& id) const;
  // The seat record of the player other than `id`.
  const Seat& Opponent(const std::string& id) const;
  // The board's view: seats as tags, both scores, the running turn.
  RestoredMatch Board() const;
};

}  // namespace game
