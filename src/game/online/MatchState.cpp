/*
 * Turns an "MS" message into a checked MatchState and passes it on as the match to resume. Read
 * fills a local state in an order its checks depend on: the two player ids come first because each
 * later id is compared with them, the board size comes before the cells, and the cells come before
 * the lines. GetMSData touches shared records only after Read has returned. Board then replaces
 * user ids with seat tags for the restored board.
 */
#include "game/online/MatchState.hpp"

#include <algorithm>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/board/AllTags.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ObjectExtensions.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/online/OnlineValue.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/online/TurnStartTimer.hpp"
#include "game/profile/PlayerData.hpp"
#include "rules/Board.hpp"

namespace game {

MatchState MatchState::last;

namespace {

using Json = nlohmann::ordered_json;

const bool kRegistered = engine::ProcessState::Register("game.MatchState", [] { MatchState::last = MatchState{}; });

// The result refers into the message's own JSON and is valid only as long as that is. A missing
// key throws here, so the callers can convert the value at once.
const Json& Need(const Json& object, std::string_view key, std::string_view where) {
  const auto it = object.find(key);
  if (it == object.end()) throw MessageError(std::string(where) + " has no \"" + std::string(key) + "\"");
  return *it;
}

// A cell of a board of `side` x `side`.
CubeIndex OnBoard(const Json& value, std::string_view what, int side) {
  // Coordinates count from 0, so the side itself is already outside: with a side of 6, [5,5]
  // passes and [6,0] throws.
  const auto [x, y] = OnlineValue::IntPair(value, what);
  if (x < 0 || y < 0 || x >= side || y >= side)
    throw MessageError(std::string(what) + " [" + std::to_string(x) + "," + std::to_string(y) + "] is off the " +
                       std::to_string(side) + " x " + std::to_string(side) + " board");
  return {x, y};
}

std::string Selector(const std::string& letter) {
  if (letter == "S") return std::string(Selectors::S);
  if (letter == "O") return std::string(Selectors::O);
  throw MessageError("cellType \"" + letter + "\" is neither S nor O");
}

}  // namespace

std::string MatchState::SeatOf(const std::string& id) const {
  for (const Seat& seat : seats)
    if (seat.id == id) return seat.tag;
  return {};
}

// Pass the id of one of the two players; an id that is in neither seat gives the first seat.
const MatchState::Seat& MatchState::Opponent(const std::string& id) const { return seats[0].id == id ? seats[1] : seats[0]; }

MatchState MatchState::Read(const Json* data) {
  (void)kRegistered;
  const Json& payload = OnlineValue::Payload(data, "MS");
  MatchState state;
  state.userInfo = ObjectExtensions::ToObject<PlayerInfo>(OnlineValue::Object(Need(payload, "userInfo", "MS"), "userInfo"));
  state.compInfo = ObjectExtensions::ToObject<PlayerInfo>(OnlineValue::Object(Need(payload, "compInfo", "MS"), "compInfo"));
  const std::string& one = state.userInfo._id;
  const std::string& two = state.compInfo._id;
  // From here on the players are told apart by id alone, so both ids must be present and
  // different.
  if (one.empty() || two.empty() || one == two) throw MessageError("the two players are not two ids");
  if (PlayerData::_myid != one && PlayerData::_myid != two)
    throw MessageError("the match of \"" + one + "\" and \"" + two + "\" is not the local user's");
  // Hands the id back so that checking and assigning are one step. Each owner kept in the state is
  // therefore one of the two players, which is what lets SeatOf find a seat for it later.
  auto player = [&](const std::string& id, std::string_view what) {
    if (id != one && id != two) throw MessageError(std::string(what) + " \"" + id + "\" plays no part in this match");
    return id;
  };

  state.tos = player(OnlineValue::Text(Need(payload, "tos", "MS"), "tos"), "tos");
  state.boardsize = OnlineValue::Int(Need(payload, "boardsize", "MS"), "boardsize");
  // This has to precede the cells and lines, whose bounds checks measure against boardsize.
  if (state.boardsize < rules::Board::kMinSide || state.boardsize > rules::Board::kMaxSide)
    throw MessageError("boardsize " + std::to_string(state.boardsize) + " is outside " +
                       std::to_string(rules::Board::kMinSide) + ".." + std::to_string(rules::Board::kMaxSide));
  state.coins = OnlineValue::Int(Need(payload, "coins", "MS"), "coins");
  const std::string phase = OnlineValue::Text(Need(payload, "phase", "MS"), "phase");
  if (phase != "leadin" && phase != "playing") throw MessageError("phase \"" + phase + "\" is neither leadin nor playing");
  state.leadIn = phase == "leadin";
  state.timer = OnlineValue::Number(Need(payload, "timer", "MS"), "timer");
  // The negated comparison also refuses NaN, which "timer <= 0" would let through.
  if (!(state.timer > 0.f)) throw MessageError("timer " + std::to_string(state.timer) + " is not a turn's length");
  state.left = OnlineValue::Number(Need(payload, "left", "MS"), "left");
  if (state.left < 0.f) throw MessageError("left " + std::to_string(state.left) + " is below 0");

  const Json& seats = OnlineValue::Array(Need(payload, "seats", "MS"), "seats");
  if (seats.size() != 2) throw MessageError("seats holds " + std::to_string(seats.size()) + " entries, not 2");
  for (std::size_t i = 0; i < 2; ++i) {
    const Json& entry = OnlineValue::Object(seats[i], "seats entry");
    Seat& seat = state.seats[i];
    seat.id = player(OnlineValue::Text(Need(entry, "_id", "seats entry"), "seat _id"), "seat _id");
    seat.tag = OnlineValue::Text(Need(entry, "seat", "seats entry"), "seat");
    if (seat.tag != AllTags::PlayerOne && seat.tag != AllTags::PlayerTwo)
      throw MessageError("seat \"" + seat.tag + "\" is neither PlayerOne nor PlayerTwo");
    seat.soscnt = OnlineValue::Int(Need(entry, "soscnt", "seats entry"), "soscnt");
    if (seat.soscnt < 0) throw MessageError("soscnt " + std::to_string(seat.soscnt) + " is below 0");
    const auto away = entry.find("away");
    // "away" is the one optional key of a seat; without it the player counts as present.
    seat.away = away != entry.end() && OnlineValue::Bool(*away, "away");
  }
  // Each entry was checked alone, so the same player or tag could still appear twice. Ruling out
  // both makes the seats a one-to-one pairing of players and tags, on which SeatOf and the scores
  // in Board rely.
  if (state.seats[0].id == state.seats[1].id) throw MessageError("both seats are \"" + state.seats[0].id + "\"'s");
  if (state.seats[0].tag == state.seats[1].tag) throw MessageError("both players sit in " + state.seats[0].tag);

  // The first set holds each cell written so far, to catch a repeat; the second holds just the O
  // cells, which the lines below must pass through.
  std::set<std::pair<int, int>> filled;
  std::set<std::pair<int, int>> os;
  for (const Json& value : OnlineValue::Array(Need(payload, "cells", "MS"), "cells")) {
    const Json& entry = OnlineValue::Object(value, "cells entry");
    Letter letter;
    letter.cell = OnBoard(Need(entry, "cellIndex", "cells entry"), "cellIndex", state.boardsize);
    letter.selector = Selector(OnlineValue::Text(Need(entry, "cellType", "cells entry"), "cellType"));
    letter.owner = player(OnlineValue::Text(Need(entry, "_id", "cells entry"), "cell _id"), "cell _id");
    if (!filled.insert({letter.cell.x, letter.cell.y}).second)
      throw MessageError("cell " + letter.cell.ToString() + " is written twice");
    if (letter.selector == Selectors::O) os.insert({letter.cell.x, letter.cell.y});
    state.cells.push_back(std::move(letter));
  }
  for (const Json& value : OnlineValue::Array(Need(payload, "lines", "MS"), "lines")) {
    const Json& entry = OnlineValue::Object(value, "lines entry");
    Line line;
    const auto [dx, dy] = OnlineValue::IntPair(Need(entry, "sosDir", "lines entry"), "sosDir");
    // What remains are the eight steps to a neighbouring cell; [0,0] would put both ends of the
    // line on its centre.
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0))
      throw MessageError("sosDir [" + std::to_string(dx) + "," + std::to_string(dy) + "] is no line's direction");
    line.dir = {dx, dy};
    line.centre = OnBoard(Need(entry, "oCellcubeindex", "lines entry"), "oCellcubeindex", state.boardsize);
    if (!os.contains({line.centre.x, line.centre.y}))
      throw MessageError("the line through " + line.centre.ToString() + " has no O there");
    // A line reaches one step to each side of its O. With centre [0,2] and direction [1,0] the
    // ends are [1,2] and [-1,2], and the second one throws.
    for (const CubeIndex end : {line.centre + line.dir, line.centre - line.dir})
      if (end.x < 0 || end.y < 0 || end.x >= state.boardsize || end.y >= state.boardsize)
        throw MessageError("the line through " + line.centre.ToString() + " leaves the board");
    line.owner = player(OnlineValue::Text(Need(entry, "_id", "lines entry"), "line _id"), "line _id");
    state.lines.push_back(std::move(line));
  }
  return state;
}

void MatchState::GetMSData(const Json* data) {
  MatchState state = Read(data);
  PlayerDetails::userInfo = state.userInfo;
  PlayerDetails::compInfo = state.compInfo;
  PlayerDetails::tos = state.tos;
  PlayerDetails::boardsize = state.boardsize;
  TurnStartTimer::tstTimer = state.timer;
  // The move empties the local state, so it comes after the copies above. The event goes last so
  // that whatever it triggers finds all the records already updated.
  last = std::move(state);
  FollowRecord(RecordEvent::MatchResumed, "MS");
}

RestoredMatch MatchState::Board() const {
  RestoredMatch board;
  // The order of cells is kept, so the letters reach the board in the order the message listed
  // them.
  for (const Letter& letter : cells) board.letters.push_back({letter.cell, letter.selector, SeatOf(letter.owner)});
  for (const Line& line : lines) board.lines.push_back({line.centre, line.dir, SeatOf(line.owner)});
  // The conditional selects which score field to assign, going by the tag, so it does not matter
  // which player comes first in seats.
  for (const Seat& seat : seats) (seat.tag == AllTags::PlayerOne ? board.playerOneScore : board.playerTwoScore) = seat.soscnt;
  board.moverSeat = SeatOf(tos);
  board.turnSeconds = timer;
  // Read only requires left not to be negative, so it can exceed a turn's length; with timer 30
  // and left 45 the board gets 30 seconds.
  board.secondsLeft = std::min(left, timer);
  return board;
}

}  // namespace game
