/*
 * Builds the JSON data of the messages sent to clients, while the caller picks the message name
 * and the receiver. The functions share no state: each public one returns a new object made from
 * its arguments alone. The larger messages are put together from smaller pieces, a match's details
 * from two player entries and a result from two score entries. Coin amounts pass through one clamp
 * on the way out, and keys are sent in the order they are set here.
 */
#include "server/match/MatchPayloads.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace server::payload {
namespace {

// The client reads these as signed 32-bit integers and drops the whole message on anything larger.
std::int64_t Int32(std::int64_t value) {
  // A balance of 3,000,000,000 is sent as 2,147,483,647. Only the number in the message is cut;
  // the caller's value stays whole.
  return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

nlohmann::ordered_json Pair(rules::CellIndex index) { return nlohmann::ordered_json::array({index.x, index.y}); }

}  // namespace

// Coins and bet are clamped separately, so a very rich player's bet is still shown exactly. The
// last three fields start out the same for everyone.
nlohmann::ordered_json PlayerInfo(const MatchPlayer& player, std::int64_t bet) {
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  info["_id"] = player.id;
  info["un"] = player.name;
  info["pp"] = player.picture;
  info["socketid"] = player.socketId;
  info["is_robot"] = player.isRobot;
  info["coins"] = Int32(player.coins);
  info["btc"] = Int32(bet);
  info["mv"] = "";
  info["soscnt"] = 0;
  info["tut"] = 0;
  return info;
}

// The view is the receiver's own: the two players of a match get the same data with "userInfo" and
// "compInfo" exchanged, while "tos" names the same first mover for both.
nlohmann::ordered_json MatchDetails(const MatchPlayer& receiver, const MatchPlayer& opponent,
                                    std::int64_t bet, const UserId& firstMover, int boardSide) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["userInfo"] = PlayerInfo(receiver, bet);
  data["compInfo"] = PlayerInfo(opponent, bet);
  data["tos"] = firstMover;
  data["boardsize"] = boardSide;
  return data;
}

nlohmann::ordered_json GameStart(Timers::Duration turn) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  // The cast drops any part of a second: a turn of 12,500 ms is announced as 12 here, whereas
  // TurnStart sends 12.5.
  data["timer"] = std::chrono::duration_cast<std::chrono::seconds>(turn).count();
  return data;
}

nlohmann::ordered_json TurnStart(const UserId& mover, Timers::Duration turn) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["tos"] = mover;
  // Whole seconds go out as an integer, so 15,000 ms becomes 15 and not 15.0; only a turn with a
  // fraction needs the floating-point form.
  if (turn.count() % 1000 == 0) {
    data["timer"] = turn.count() / 1000;
  } else {
    data["timer"] = static_cast<double>(turn.count()) / 1000.0;
  }
  return data;
}

nlohmann::ordered_json TurnTimedOut(const UserId& mover) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["tos"] = mover;
  return data;
}

nlohmann::ordered_json MoveResult(rules::CellIndex cell, rules::Letter letter, const rules::LineList& lines,
                                  int moverTotal, const UserId& mover) {
  // Made an array up front so that a move without a line sends an empty list; a
  // default-constructed value would be null.
  nlohmann::ordered_json dict = nlohmann::ordered_json::array();
  for (const rules::Line& line : lines) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["sosDir"] = Pair(line.dir);
    entry["oCellcubeindex"] = Pair(line.centre);
    dict.push_back(std::move(entry));
  }
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["cellIndex"] = Pair(cell);
  data["cellType"] = letter == rules::Letter::S ? "S" : "O";
  // Follows from the same lines as the list, so the flag and the list cannot disagree.
  data["issosoccure"] = !lines.Empty();
  data["SOSDict"] = std::move(dict);
  // This is the total the caller passes in, not the number of lines this move made.
  data["soscnt"] = moverTotal;
  data["tos"] = mover;
  return data;
}

nlohmann::ordered_json ResultEntry(const MatchPlayer& player, int score) {
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  entry["_id"] = player.id;
  entry["un"] = player.name;
  entry["pp"] = player.picture;
  entry["soscnt"] = score;
  return entry;
}

// The order of the arguments decides who is shown as the winner; the scores are not compared. That
// lets a forfeit name a winner who has fewer points.
nlohmann::ordered_json Result(const MatchPlayer& winner, int winnerScore, const MatchPlayer& loser,
                              int loserScore, std::int64_t winCoins, const std::string& type) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["win"] = ResultEntry(winner, winnerScore);
  data["lose"] = ResultEntry(loser, loserScore);
  data["wincoins"] = Int32(winCoins);
  data["type"] = type;
  return data;
}

nlohmann::ordered_json TableOpened(const std::string& code, std::int64_t bet, std::int64_t seconds) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["code"] = code;
  data["coins"] = Int32(bet);
  data["seconds"] = seconds;
  return data;
}

nlohmann::ordered_json TableJoined(const std::string& code, std::int64_t bet) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["code"] = code;
  data["coins"] = Int32(bet);
  return data;
}

// The lobby's own refusals pass an empty code. The key is sent all the same, so the message keeps
// one shape for a refusal and for a table that ended.
nlohmann::ordered_json TableEnded(const std::string& code, const std::string& why) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["code"] = code;
  data["why"] = why;
  return data;
}

nlohmann::ordered_json RematchState(const std::string& state) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["state"] = state;
  return data;
}

// One shape serves both leaving and coming back, told apart by the flag.
nlohmann::ordered_json Away(const UserId& user, bool away, std::int64_t seconds) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  data["_id"] = user;
  data["away"] = away;
  data["seconds"] = seconds;
  return data;
}

// An object without keys, which is written as {}; a default-constructed value would be written as
// null.
nlohmann::ordered_json Empty() { return nlohmann::ordered_json::object(); }

}  // namespace server::payload
