/*
 * Plays one match from its opening messages to its settlement. Start arms the lead-in, BeginPlay
 * ends it, and then StartTurn and Apply alternate, with TurnRanOut stepping in when the clock runs
 * out. A human's move comes through Move, a robot's through the callback given to TakeTurn, and
 * both end in Apply. Every end passes through Close, which hands the settlement and result to
 * ended_. phase_ is Over before that call, so later requests are refused, and since the owner may
 * destroy the referee there, callers of the Finish methods must return without touching it.
 */
#include "server/match/Referee.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "rules/LineSearch.hpp"
#include "server/match/MatchPayloads.hpp"
#include "server/match/MoveRequest.hpp"

namespace server {
namespace {

rules::Seat BoardSeat(int seat) { return seat == 0 ? rules::Seat::PlayerOne : rules::Seat::PlayerTwo; }

std::string CellText(rules::CellIndex cell) {
  std::string text = "[";
  text += std::to_string(cell.x);
  text += ',';
  text += std::to_string(cell.y);
  text += ']';
  return text;
}

}  // namespace

Referee::Referee(std::string matchId, std::int64_t bet, std::array<MatchPlayer, 2> players, int firstMover,
                 const MatchRules& rules, MatchPorts& ports, Timers& timers, LobbyStats& stats,
                 std::uint64_t seed, Ended ended)
    : matchId_(std::move(matchId)),
      bet_(bet),
      seats_{Seat{std::move(players[0])}, Seat{std::move(players[1])}},
      rules_(rules),
      ports_(ports),
      timers_(timers),
      stats_(stats),
      ended_(std::move(ended)),
      board_(rules::Board::Make(rules.boardSide, rules.boardSide).value_or(rules::Board{})),
      toMove_(firstMover == 1 ? 1 : 0),
      startedAt_(timers.Now()),
      clock_(timers),
      rejoinClock_{TimerSlot(timers), TimerSlot(timers)} {
  // getsResult gates both the match messages and the announcement of the result: false from the
  // start for a robot, cleared for a human by Leave and Disconnect. At most one Robot is made, for
  // the first robot seat found.
  for (int seat = 0; seat < 2; ++seat) {
    if (seats_[seat].player.isRobot) {
      seats_[seat].getsResult = false;
      if (!robot_) {
        robot_ = std::make_unique<Robot>(rules_, timers_, seed);
        robotSeat_ = seat;
      }
    }
  }
}

Referee::~Referee() = default;

void Referee::Start() {
  const UserId& first = seats_[toMove_].player.id;
  for (int seat = 0; seat < 2; ++seat) {
    if (seats_[seat].player.isRobot) continue;
    ports_.SendToUser(seats_[seat].player.id, "PD",
                payload::MatchDetails(seats_[seat].player, seats_[1 - seat].player, bet_, first,
                                      board_.Cols()));
  }
  SendToHumans("GST", payload::GameStart(rules_.turn));
  // Until the first turn turnEnds_ marks the end of the lead-in, by default 5500 + 500 = 6000 ms
  // from now, and State reports the time left from it.
  turnEnds_ = timers_.Now() + rules_.leadIn + rules_.leadInSlack;
  clock_.Arm(rules_.leadIn + rules_.leadInSlack, [this] { BeginPlay(); });
}

void Referee::BeginPlay() {
  phase_ = Phase::Playing;
  SendToHumans("GSTO", payload::Empty());
  if (early_) {
    // Only the first mover can have stored this, and nothing has been placed since, so it belongs
    // to toMove_ and its cell is still empty.
    const EarlyMove move = *early_;
    early_.reset();
    // On the mover's device this turn is over already: its result comes without a "TST" first.
    Log(MatchPorts::LogLevel::Debug, "match " + matchId_ + ": the move made during the lead-in is played");
    Apply(toMove_, move.cell, move.letter);
    return;
  }
  StartTurn();
}

void Referee::StartTurn() {
  const UserId& mover = seats_[toMove_].player.id;
  SendToHumans("TST", payload::TurnStart(mover, rules_.turn));
  turnEnds_ = timers_.Now() + rules_.turn;
  clock_.Arm(rules_.turn, [this] { TurnRanOut(); });
  if (toMove_ == robotSeat_) {
    const int seat = toMove_;
    robot_->TakeTurn(board_, [this, seat](rules::ComputerMove move) {
      // The turn is checked again when the robot has decided: a move that comes after the turn
      // passed or the match ended is dropped.
      if (phase_ == Phase::Playing && toMove_ == seat) Apply(seat, move.cell, move.letter);
    });
  }
}

// A dropped move is counted and logged but not answered from here, and the clock runs on. The cell
// must be known to be on the board before the board is asked whether it is empty.
bool Referee::Move(const UserId& user, const nlohmann::ordered_json& data) {
  const int seat = SeatOf(user);
  auto ignore = [&](const std::string& why) {
    ++stats_.movesIgnored;
    Log(MatchPorts::LogLevel::Debug, "match " + matchId_ + ": move of " + user + " dropped: " + why);
    return false;
  };
  if (seat < 0 || seats_[seat].player.isRobot) return ignore("not a player of this match");
  if (phase_ == Phase::Over) return ignore("match is over");
  // During the lead-in only the first mover gets past this test, to have the move kept for
  // BeginPlay.
  if (seat != toMove_) return ignore(phase_ == Phase::LeadIn ? "match not started" : "not the mover");
  std::string why;
  const auto move = ParseMoveRequest(data, why);
  if (!move) return ignore(why);
  if (!board_.Contains(move->cell)) return ignore("cell " + CellText(move->cell) + " is off the board");
  if (!board_.IsEmpty(move->cell)) return ignore("cell " + CellText(move->cell) + " is filled");
  if (phase_ == Phase::LeadIn) {
    // The first mover's board opened a moment before the lead-in ended here.
    if (early_) return ignore("a move is already waiting for play to begin");
    early_ = EarlyMove{move->cell, move->letter};
    return true;
  }
  Apply(seat, move->cell, move->letter);
  return true;
}

void Referee::Apply(int seat, rules::CellIndex cell, rules::Letter letter) {
  // A placement the board refuses returns before the clock is cancelled, so the turn simply goes
  // on.
  if (board_.Place(cell, letter, BoardSeat(seat)) != rules::PlaceResult::Placed) return;
  ++stats_.movesTaken;
  clock_.Cancel();
  if (robot_) robot_->Stop();
  const rules::LineList lines = rules::FindLines(board_, cell);
  Seat& mover = seats_[seat];
  // Each line is one point: a mover with 3 who completes two lines has 5.
  mover.score += static_cast<int>(lines.Size());
  // A move breaks the row of time-outs, and moved is what BothMoved asks before a bet can be won.
  mover.timeOutsInRow = 0;
  mover.moved = true;
  for (const rules::Line& line : lines) lines_.emplace_back(line, seat);
  SendToHumans("MOUR", payload::MoveResult(cell, letter, lines, mover.score, mover.player.id));
  if (board_.Full()) {
    FinishFullBoard();
    return;
  }
  // A move that makes a line keeps the turn, otherwise it passes to the other seat; StartTurn
  // gives a full clock either way.
  if (lines.Empty()) toMove_ = 1 - seat;
  StartTurn();
}

void Referee::TurnRanOut() {
  if (phase_ != Phase::Playing) return;
  if (robot_) robot_->Stop();
  ++stats_.timeOuts;
  const int seat = toMove_;
  Seat& mover = seats_[seat];
  SendToHumans("TSTO", payload::TurnTimedOut(mover.player.id));
  ++mover.timeOutsInRow;
  // The row counts the mover's own turns: with the default 2, the first time-out passes the turn,
  // and another on their next turn loses. Finish still voids the match if either player has not
  // moved.
  if (rules_.timeOutsToLose > 0 && mover.timeOutsInRow >= rules_.timeOutsToLose) {
    Finish(1 - seat, "time_out", "time_out");
    return;
  }
  toMove_ = 1 - seat;
  StartTurn();
}

bool Referee::Leave(const UserId& user) {
  const int seat = SeatOf(user);
  if (seat < 0 || phase_ == Phase::Over) return false;
  // Cleared before Finish, so that Close leaves this player out of announceTo. Disconnect does the
  // same and differs only in the reason recorded.
  seats_[seat].getsResult = false;
  Finish(1 - seat, "disconnect", "left");
  return true;
}

bool Referee::Disconnect(const UserId& user) {
  const int seat = SeatOf(user);
  if (seat < 0 || phase_ == Phase::Over) return false;
  seats_[seat].getsResult = false;
  Finish(1 - seat, "disconnect", "disconnect");
  return true;
}

bool Referee::Absent(const UserId& user, Timers::Duration window) {
  const int seat = SeatOf(user);
  if (seat < 0 || phase_ == Phase::Over || window <= Timers::Duration::zero()) return false;
  // Set before "OA" is sent, so that it goes to the opponent only.
  seats_[seat].away = true;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window).count();
  Log(MatchPorts::LogLevel::Info, "match " + matchId_ + ": " + user + " dropped; the seat is kept " +
                                      std::to_string(seconds) + " s");
  SendToHumans("OA", payload::Away(user, true, seconds));
  rejoinClock_[seat].Arm(window, [this, user] {
    Log(MatchPorts::LogLevel::Info, "match " + matchId_ + ": " + user + " did not come back in time");
    Disconnect(user);
  });
  return true;
}

bool Referee::Returned(const UserId& user) {
  const int seat = SeatOf(user);
  if (seat < 0 || phase_ == Phase::Over || !seats_[seat].getsResult) return false;
  if (seats_[seat].away) {
    // Cleared before "OA", so the returning player gets it too. Messages sent during the absence
    // were skipped, not kept, which is why the whole state follows.
    seats_[seat].away = false;
    rejoinClock_[seat].Cancel();
    Log(MatchPorts::LogLevel::Info, "match " + matchId_ + ": " + user + " is back");
    SendToHumans("OA", payload::Away(user, false, 0));
  }
  ports_.SendToUser(user, "MS", State(seat));
  return true;
}

// Builds what a returning player needs to redraw the match: the "PD" payload as that receiver,
// then the clock, scores, cells in the order they were filled, and lines. Cells and lines carry
// their owner's id, not a seat.
nlohmann::ordered_json Referee::State(int seat) const {
  using Json = nlohmann::ordered_json;
  auto pair = [](rules::CellIndex index) { return Json::array({index.x, index.y}); };
  const int other = 1 - seat;
  Json data = payload::MatchDetails(seats_[seat].player, seats_[other].player, bet_, seats_[toMove_].player.id,
                                    board_.Cols());
  data["coins"] = bet_;
  data["phase"] = phase_ == Phase::LeadIn ? "leadin" : "playing";
  data["timer"] = payload::TurnStart("", rules_.turn)["timer"];
  // Held at zero, as the deadline may have just passed. 2350 ms left is sent as 2.35.
  const auto left = std::max(Timers::Duration::zero(),
                             std::chrono::duration_cast<Timers::Duration>(turnEnds_ - timers_.Now()));
  data["left"] = static_cast<double>(left.count()) / 1000.0;
  Json players = Json::array();
  for (int s = 0; s < 2; ++s) {
    players.push_back({{"_id", seats_[s].player.id},
                       {"seat", s == 0 ? "PlayerOne" : "PlayerTwo"},
                       {"soscnt", seats_[s].score},
                       {"away", seats_[s].away}});
  }
  data["seats"] = std::move(players);
  Json cells = Json::array();
  for (const rules::CellIndex cell : board_.FilledInOrder()) {
    const int owner = board_.SeatAt(cell) == rules::Seat::PlayerOne ? 0 : 1;
    cells.push_back({{"cellIndex", pair(cell)},
                     {"cellType", board_.LetterAt(cell) == rules::Letter::S ? "S" : "O"},
                     {"_id", seats_[owner].player.id}});
  }
  data["cells"] = std::move(cells);
  Json lines = Json::array();
  for (const auto& [line, owner] : lines_) {
    lines.push_back({{"sosDir", pair(line.dir)}, {"oCellcubeindex", pair(line.centre)}, {"_id", seats_[owner].player.id}});
  }
  data["lines"] = std::move(lines);
  return data;
}

void Referee::FinishFullBoard() {
  if (seats_[0].score == seats_[1].score) {
    FinishTie();
  } else {
    Finish(seats_[0].score > seats_[1].score ? 0 : 1, "win", "win");
  }
}

// Ends the match with a winner, unless a player has made no move; then it is void whatever the
// reason. For a bet of 100 at 10 % the settlement carries a rake of 20 and a payout of 180.
void Referee::Finish(int winner, const std::string& type, const std::string& reason) {
  if (!BothMoved()) {
    FinishVoid(reason);
    return;
  }
  const int loser = 1 - winner;
  Settlement settlement = BaseSettlement();
  settlement.kind = SettlementKind::Win;
  settlement.reason = reason;
  settlement.winner = winner;
  settlement.loser = loser;
  settlement.payout = rules_.Payout(bet_);
  settlement.rake = rules_.Rake(bet_);
  const auto result = payload::Result(seats_[winner].player, seats_[winner].score, seats_[loser].player,
                                      seats_[loser].score, settlement.payout, type);
  phase_ = Phase::Over;
  Log(MatchPorts::LogLevel::Info, "match " + matchId_ + " ended (" + reason + "): " + seats_[winner].player.id +
                                      " beat " + seats_[loser].player.id + " " +
                                      std::to_string(seats_[winner].score) + "-" +
                                      std::to_string(seats_[loser].score));
  Close(std::move(settlement), result);
}

// Payout, rake, winner and loser stay as BaseSettlement left them. Seat 0 fills the "win" entry
// only because the payload takes two players; the type says "tie".
void Referee::FinishTie() {
  if (!BothMoved()) {
    FinishVoid("tie");
    return;
  }
  Settlement settlement = BaseSettlement();
  settlement.kind = SettlementKind::Tie;
  settlement.reason = "tie";
  const auto result =
      payload::Result(seats_[0].player, seats_[0].score, seats_[1].player, seats_[1].score, 0, "tie");
  phase_ = Phase::Over;
  Log(MatchPorts::LogLevel::Info, "match " + matchId_ + " ended (tie) " + std::to_string(seats_[0].score) +
                                      "-" + std::to_string(seats_[1].score));
  Close(std::move(settlement), result);
}

// Unlike Void, this counts in matchesVoidedUnplayed and still announces a result.
void Referee::FinishVoid(const std::string& reason) {
  Settlement settlement = BaseSettlement();
  settlement.kind = SettlementKind::Void;
  settlement.reason = reason;
  ++stats_.matchesVoidedUnplayed;
  // Told as a draw: of the results the client shows, the one that pays nobody and takes from
  // nobody, which is what happens to the bets.
  const auto result =
      payload::Result(seats_[0].player, seats_[0].score, seats_[1].player, seats_[1].score, 0, "tie");
  phase_ = Phase::Over;
  Log(MatchPorts::LogLevel::Info, "match " + matchId_ + " ended (" + reason +
                                      ") before both players moved: void, both bets back");
  Close(std::move(settlement), result);
}

// Ends the match without a winner; after an end it does nothing. The null result makes Close leave
// announceTo empty, so nobody is listed to be told.
void Referee::Void() {
  if (phase_ == Phase::Over) return;
  phase_ = Phase::Over;
  Settlement settlement = BaseSettlement();
  settlement.kind = SettlementKind::Void;
  settlement.reason = "void";
  Log(MatchPorts::LogLevel::Info, "match " + matchId_ + " voided");
  Close(std::move(settlement), nullptr);
}

void Referee::Close(Settlement settlement, const nlohmann::ordered_json& result) {
  // Timers and robot stop first, so that none calls into a match that is over or a referee that is
  // gone.
  clock_.Cancel();
  for (TimerSlot& slot : rejoinClock_) slot.Cancel();
  if (robot_) robot_->Stop();
  early_.reset();
  MatchEnd end;
  end.settlement = std::move(settlement);
  end.result = result;
  if (!result.is_null()) {
    for (const Seat& seat : seats_) {
      if (seat.getsResult && !seat.away) end.announceTo.push_back(seat.player.id);
    }
  }
  // The owner may destroy this referee from inside the call; nothing may follow it.
  ended_(end);
}

bool Referee::BothMoved() const { return seats_[0].moved && seats_[1].moved; }

// Stakes and scores are indexed by seat, as are the winner and loser Finish fills in, so the order
// must stay the same.
Settlement Referee::BaseSettlement() const {
  Settlement settlement;
  settlement.matchId = matchId_;
  settlement.bet = bet_;
  for (int seat = 0; seat < 2; ++seat) {
    settlement.stakes[seat] = Stake{seats_[seat].player.id, seats_[seat].player.isRobot};
    settlement.scores[seat] = seats_[seat].score;
  }
  return settlement;
}

// Robots are skipped, so a request naming a robot's id gets -1, like one from a stranger.
int Referee::SeatOf(const UserId& user) const {
  for (int seat = 0; seat < 2; ++seat) {
    if (!seats_[seat].player.isRobot && seats_[seat].player.id == user) return seat;
  }
  return -1;
}

// An away player is passed over here and catches up through State in Returned.
void Referee::SendToHumans(std::string_view event, const nlohmann::ordered_json& data) {
  for (const Seat& seat : seats_) {
    if (seat.getsResult && !seat.away) ports_.SendToUser(seat.player.id, event, data);
  }
}

void Referee::Log(MatchPorts::LogLevel level, const std::string& line) { ports_.Log(level, line); }

}  // namespace server
