#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rules/Board.hpp"
#include "rules/ComputerMove.hpp"
#include "rules/Line.hpp"
#include "server/match/LobbyStats.hpp"
#include "server/match/MatchEnd.hpp"
#include "server/match/MatchPlayer.hpp"
#include "server/match/MatchPorts.hpp"
#include "server/match/MatchRules.hpp"
#include "server/match/Robot.hpp"
#include "server/match/Settlement.hpp"
#include "server/match/Timers.hpp"

namespace server {

// The referee of one match whose bets are in escrow: it opens the match ("PD", "GST", and after
// the client's lead-in "GSTO"), runs the turns and their clock ("TST", "TSTO"), takes moves only
// from the mover and scores them with the rules ("MOUR"), and decides the end. How the match ends
// goes to its owner as a MatchEnd, the settlement with its "RST": paying it, and announcing it
// once paid, is the owner's business.
//
// The first mover's client lets its user tap as soon as the board opens, which may be a little
// before the lead-in is over here: that one early move is kept and played when play begins,
// before any "TST", so the opponent's board is open when its "MOUR" arrives.
//
// A match that ends before both players have made a move counts for nothing: it is voided (both
// bets back, no win or loss), so that forfeits between one person's accounts move no coins.
//
// A player whose connection drops may keep the seat for a while (Absent): the match and its clock
// go on without them, time-outs count as usual, and the opponent is told ("OA"). Signing in again
// in time (Returned) brings the whole state of the match ("MS"); past the time the match is lost
// as for any drop ("disconnect").
//
// Seat 0 plays PlayerOne's letters on the board, seat 1 PlayerTwo's. A robot seat is played by
// the referee's own Robot. After the end every request is ignored.
class Referee {
 public:
  using Ended = std::function<void(const MatchEnd& end)>;

  Referee(std::string matchId, std::int64_t bet, std::array<MatchPlayer, 2> players, int firstMover,
          const MatchRules& rules, MatchPorts& ports, Timers& timers, LobbyStats& stats,
          std::uint64_t seed, Ended ended);
  ~Referee();
  Referee(const Referee&) = delete;
  Referee& operator=(const Referee&) = delete;

  // Sends "PD" and "GST" and starts the lead-in.
  void Start();
  // "MOU" from `user`: false when ignored (not the mover's, not in play, not a legal move).
  bool Move(const UserId& user, const nlohmann::ordered_json& data);
  // "BL": the leaver loses and gets no "RST".
  bool Leave(const UserId& user);
  // The user's socket is gone: the opponent wins "disconnect".
  bool Disconnect(const UserId& user);
  // Ends the match without a result (both bets refunded, no "RST").
  void Void();
  // The user's socket is gone but the seat is kept for `window`, then lost as by Disconnect. False
  // when the user has no seat here or the match is over.
  bool Absent(const UserId& user, Timers::Duration window);
  // The user signed in again: "MS" with the whole match, and "OA" to the opponent when the seat
  // was kept for them. False when the user has no seat in a running match.
  bool Returned(const UserId& user);
  bool Away(int seat) const { return seats_[seat].away; }

  const std::string& MatchId() const { return matchId_; }
  std::int64_t Bet() const { return bet_; }
  const MatchPlayer& Player(int seat) const { return seats_[seat].player; }
  int Score(int seat) const { return seats_[seat].score; }
  int ToMove() const { return toMove_; }
  bool InPlay() const { return phase_ == Phase::Playing; }
  bool Over() const { return phase_ == Phase::Over; }
  const rules::Board& Board() const { return board_; }
  Timers::Clock::time_point StartedAt() const { return startedAt_; }

 private:
  enum class Phase { LeadIn, Playing, Over };
  struct Seat {
    MatchPlayer player;
    int score = 0;
    int timeOutsInRow = 0;
    bool moved = false;      // has placed a letter in this match
    bool getsResult = true;  // connected and not left
    bool away = false;       // connection gone, seat kept (see Absent)
  };
  struct EarlyMove {
    rules::CellIndex cell;
    rules::Letter letter;
  };

  int SeatOf(const UserId& user) const;
  bool BothMoved() const;
  void SendToHumans(std::string_view event, const nlohmann::ordered_json& data);
  void BeginPlay();
  void StartTurn();
  void Apply(int seat, rules::CellIndex cell, rules::Letter letter);
  void TurnRanOut();
  void FinishFullBoard();
  void Finish(int winner, const std::string& type, const std::string& reason);
  void FinishTie();
  void FinishVoid(const std::string& reason);
  void Close(Settlement settlement, const nlohmann::ordered_json& result);
  Settlement BaseSettlement() const;
  void Log(MatchPorts::LogLevel level, const std::string& line);
  nlohmann::ordered_json State(int seat) const;

  std::string matchId_;
  std::int64_t bet_;
  std::array<Seat, 2> seats_;
  const MatchRules& rules_;
  MatchPorts& ports_;
  Timers& timers_;
  LobbyStats& stats_;
  Ended ended_;
  rules::Board board_;
  int toMove_;
  Phase phase_ = Phase::LeadIn;
  Timers::Clock::time_point startedAt_;
  TimerSlot clock_;
  // When the running turn (or the lead-in) ends.
  Timers::Clock::time_point turnEnds_;
  // Every line made so far and the seat that made it, in order.
  std::vector<std::pair<rules::Line, int>> lines_;
  // The end of each absent seat's time to come back.
  std::array<TimerSlot, 2> rejoinClock_;
  // The first mover's move made during the lead-in, played when play begins.
  std::optional<EarlyMove> early_;
  std::unique_ptr<Robot> robot_;
  int robotSeat_ = -1;
};

}  // namespace server
