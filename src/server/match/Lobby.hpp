#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "server/match/LobbyStats.hpp"
#include "server/match/MatchCloser.hpp"
#include "server/match/MatchEnd.hpp"
#include "server/match/MatchPlayer.hpp"
#include "server/match/MatchPorts.hpp"
#include "server/match/MatchQueue.hpp"
#include "server/match/MatchRules.hpp"
#include "server/match/PrivateTables.hpp"
#include "server/match/Rematch.hpp"
#include "server/match/Timers.hpp"

namespace server {

class Referee;

// What became of one request handed to the lobby. Ignored requests changed nothing and were
// answered with nothing; the lobby has counted them and written a debug line saying why.
enum class LobbyVerdict { Taken, Ignored };

// A running match as the admin listing shows it.
struct MatchSummary {
  std::string matchId;
  std::int64_t bet = 0;
  UserId players[2];
  bool robot = false;
  int scores[2] = {0, 0};
  Timers::Duration age{};
};

// The lobby and matchmaker: one queue per room, first come first served; a robot takes the seat
// of anyone who waited robotWait for a human. It escrows both bets, starts a Referee for each
// match and owns it until the match ends. It is the one entry point of the session layer for the
// match requests ("WR", "MOU", "BL") and for disconnects.
//
// A match's end is announced ("RST") only once it is safe (MatchCloser): committed by the store,
// or, while the store is out or slow, held on disk until the store takes it. So a player is never
// told a result that a crash could take back.
//
// A robot seat the house cannot cover is not tried again at once: the player waits for a human
// (the match panel keeps searching), a robot is tried again for them after kRobotRetry, the
// shortfall is logged once and counted, and any robot escrow that works again ends it.
//
// Besides the rooms: private tables for two friends by a code (PrivateTables), a rematch when
// both players of a match between people ask for one (Rematch), and, when the rules keep a
// dropped player's seat (`rejoin`), the way back into a running match on signing in again. The
// pairings these make go through the same escrow and referee as a room's; none is ever filled
// with a robot, and one whose escrow fails is not put in a queue.
//
// The session layer answers "BTC" itself (it knows the balance) and reports each accepted bet
// with BetAccepted; "WR" must then repeat that bet. Users are known by id: the session layer
// hands in a signed-in user's profile with "WR" and the id with everything else.
//
// Everything runs on the game thread; not thread-safe.
class Lobby {
 public:
  // `seed` drives every random choice: first movers, robot pauses and robot moves.
  Lobby(MatchRules rules, MatchPorts& ports, Timers& timers, std::uint64_t seed);
  ~Lobby();
  Lobby(const Lobby&) = delete;
  Lobby& operator=(const Lobby&) = delete;

  // The session layer answered "BTC" with "BTCR" for this bet.
  void BetAccepted(const UserId& user, std::int64_t bet);
  // "WR" {"coins": bet, "boardSize": "[7,7]"}: answered "WRR" at once and queued.
  LobbyVerdict WaitForRoom(const MatchPlayer& user, const nlohmann::ordered_json& data);
  // "MOU" of a player in a match.
  LobbyVerdict Move(const UserId& user, const nlohmann::ordered_json& data);
  // "BL": leaves the queue, or forfeits the running match (the leaver gets no "RST").
  LobbyVerdict Leave(const UserId& user);
  // The user's socket is gone: out of the queue, and a running match is lost ("disconnect"), or,
  // when the rules keep the seat, lost only if they do not sign in again in time.
  void Disconnected(const UserId& user);
  // The user signed in (again): back into a running match, with its whole state ("MS").
  void SignedIn(const UserId& user);

  // "FT" {"coins": a room's bet}: a private table ("FTR" with its code).
  LobbyVerdict OpenTable(const MatchPlayer& user, const nlohmann::ordered_json& data);
  // "FJ" {"code"}: takes the other seat of a private table.
  LobbyVerdict JoinTable(const MatchPlayer& user, const nlohmann::ordered_json& data);
  // "FC": the creator cancels the open table.
  LobbyVerdict CancelTable(const UserId& user);
  // "RM": another match against the opponent of the match just ended.
  LobbyVerdict AskRematch(const UserId& user);
  // "HOME": the user left the result screen (no rematch any more).
  void Home(const UserId& user);

  // Hands the waiting room to an outside queue (null: the lobby's own). Set before any "WR".
  void UseQueue(MatchQueue* queue) { queue_ = queue; }
  // For an outside queue: two seats found (robots included), or a human whose wait is over.
  void StartMatch(std::array<MatchPlayer, 2> players, std::int64_t bet);
  void StartRobotMatch(MatchPlayer human, std::int64_t bet);
  // Keeps private tables' codes in an outside book (null: the lobby's own). Set before any "FT".
  void UseTableBook(TableBook* book) { tables_.UseBook(book); }
  // For an outside book: another node took `code` of this lobby's creator (see PrivateTables).
  bool TableSeated(const UserId& creator, const std::string& code) { return tables_.Seated(creator, code); }
  // Told of both players of a rematch just before its escrow (a cluster seats remote players).
  void OnRematchSeats(std::function<void(const std::array<MatchPlayer, 2>&)> seats) { rematchSeats_ = std::move(seats); }

  // While closed (maintenance) no match starts: the queues are emptied and "WR" is ignored.
  // Running matches play on.
  void SetOpen(bool open);
  bool Open() const { return open_; }
  // Ends every running match without a result and refunds both bets (the server is stopping).
  void VoidAll();

  std::size_t QueueLength(std::int64_t bet) const;
  std::size_t RunningMatches() const;
  std::vector<MatchSummary> Matches() const;
  bool InMatch(const UserId& user) const;
  bool Queued(const UserId& user) const;
  const LobbyStats& Stats() const { return stats_; }
  const MatchRules& Rules() const { return rules_; }

 private:
  struct Waiting;
  struct Pairing;
  // For a pairing that is not a room's: told to each human still there when its escrow failed or
  // was undone (nobody waits in a queue instead).
  using Undone = std::function<void(const UserId& user)>;

  void TryPair(std::int64_t bet);
  void SeatRobot(const UserId& user);
  void StartPairing(std::array<MatchPlayer, 2> players, std::int64_t bet, Undone undone = {});
  // A private table's pair or a rematch: seats and the first mover drawn afresh.
  void StartPrivate(std::array<MatchPlayer, 2> players, std::int64_t bet, Undone undone);
  // Whoever is still there after a failed or undone escrow: back in the queue, or told.
  void Requeue(Pairing& pairing, const MatchPlayer& player, Timers::Duration robotWait);
  // A signed-in human while the lobby is open (else told or dropped, and false).
  bool AdmitToTable(std::string_view what, const MatchPlayer& user);
  // Not waiting, playing, or being paired.
  bool Free(const UserId& user) const { return !Queued(user) && !InMatch(user) && !tables_.Joining(user); }
  void EscrowDone(std::uint64_t pairingId, const EscrowResult& result);
  void Enqueue(const MatchPlayer& user, std::int64_t bet, bool front, Timers::Duration robotWait);
  bool RemoveFromQueue(const UserId& user);
  void HouseShort(std::int64_t bet);
  void HouseCovers(std::int64_t bet);
  void MatchEnded(const MatchEnd& end);
  void Ignore(std::string_view what, const UserId& user, std::string_view why);
  void Log(MatchPorts::LogLevel level, const std::string& line);

  MatchRules rules_;
  MatchPorts& ports_;
  MatchQueue* queue_ = nullptr;
  Timers& timers_;
  std::mt19937_64 random_;
  bool open_ = true;
  LobbyStats stats_;
  // Takes every ended match to the store and announces it once safe.
  MatchCloser closer_;
  PrivateTables tables_;
  Rematch rematch_;
  std::function<void(const std::array<MatchPlayer, 2>&)> rematchSeats_;

  std::unordered_map<UserId, std::int64_t> acceptedBets_;
  std::map<std::int64_t, std::deque<std::unique_ptr<Waiting>>> queues_;
  std::map<std::uint64_t, std::unique_ptr<Pairing>> pairings_;
  std::uint64_t nextPairing_ = 1;
  std::map<std::string, std::unique_ptr<Referee>> matches_;
  // Rooms where the house could not cover a robot's bet at the last try.
  std::set<std::int64_t> houseShortRooms_;
  std::unordered_map<UserId, std::string> matchOf_;  // humans only
  // Referees whose match ended inside one of their own calls; freed on the next clock step.
  std::vector<std::unique_ptr<Referee>> finished_;
  // Shared with callbacks that may outlive the lobby (store answers).
  std::shared_ptr<Lobby*> self_;
};

}  // namespace server
