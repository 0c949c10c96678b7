#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "rules/Board.hpp"
#include "rules/ComputerMove.hpp"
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
  // The first mover's move made during the lead-in, played when play begins.
  std::optional<EarlyMove> early_;
  std::unique_ptr<Robot> robot_;
  int robotSeat_ = -1;
};

}  // namespace server
