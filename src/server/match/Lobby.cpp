/*
 * Takes humans from an accepted bet through a per-bet queue, the escrow of both stakes and a
 * running match to the settlement of the money. A player moves from acceptedBets_ to a queue, then
 * to pairings_ while the escrow answer is outstanding, then to matchOf_ and matches_. Store
 * answers return through callbacks that hold a weak pointer to self_, so a late one finds out
 * whether the lobby still exists. When queue_ is set, the waiting room lives outside and hands its
 * pairs back through StartMatch or StartRobotMatch; everything from StartPairing on is shared by
 * both ways.
 */
#include "server/match/Lobby.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "server/match/MatchPayloads.hpp"
#include "server/match/Referee.hpp"

namespace server {
namespace {

// Pauses between tries of a settlement the store could not take: 1 s, doubling, at most 30 s.
constexpr Timers::Duration kSettleRetryFirst{1000};
constexpr Timers::Duration kSettleRetryLongest{30000};

}  // namespace

// A human in a room's queue, with the robot that will take the seat if no human comes first.
struct Lobby::Waiting {
  Waiting(MatchPlayer p, Timers& timers) : player(std::move(p)), robotTimer(timers) {}
  MatchPlayer player;
  TimerSlot robotTimer;
};

// Two seats found, their bets on the way into escrow.
struct Lobby::Pairing {
  std::string matchId;
  std::int64_t bet = 0;
  // The index is the seat, and the stakes and escrow balances use the same index. From the lobby's
  // own queue, seat 0 is the one who waited longer, or the human when a robot takes seat 1.
  std::array<MatchPlayer, 2> players;
  // Humans who left or disconnected while the escrow ran.
  std::vector<UserId> gone;
};

// self_ is a shared cell holding this object's address. Callbacks keep only a weak pointer to it,
// so they never prolong the lobby's life.
Lobby::Lobby(MatchRules rules, MatchPorts& ports, Timers& timers, std::uint64_t seed)
    : rules_(std::move(rules)),
      ports_(ports),
      timers_(timers),
      random_(seed),
      self_(std::make_shared<Lobby*>(this)) {}

Lobby::~Lobby() {
  // Late store answers and deferred clean-ups find the lobby gone.
  *self_ = nullptr;
  // The null above serves a callback that has already locked the cell and still holds it; dropping
  // the last owned reference makes later lock() calls fail.
  self_.reset();
}

// Keeps one bet per user: a newer accepted bet replaces the older one, while a bet without a room
// leaves the older one in place.
void Lobby::BetAccepted(const UserId& user, std::int64_t bet) {
  if (rules_.HasRoom(bet)) acceptedBets_[user] = bet;
}

// Runs every check before changing anything but the ignore counter, so a refused request leaves an
// accepted bet usable for another try. Only after the last check is the bet used up, the answer
// sent and the player queued.
LobbyVerdict Lobby::WaitForRoom(const MatchPlayer& user, const nlohmann::ordered_json& data) {
  if (user.isRobot || user.id.empty()) {
    Ignore("WR", user.id, "not a signed-in human");
    return LobbyVerdict::Ignored;
  }
  if (!open_) {
    Ignore("WR", user.id, "no match starts during maintenance");
    return LobbyVerdict::Ignored;
  }
  if (!data.is_object()) {
    Ignore("WR", user.id, "data is not an object");
    return LobbyVerdict::Ignored;
  }
  const auto coins = data.find("coins");
  if (coins == data.end() || !(coins->is_number_integer() || coins->is_number_unsigned())) {
    Ignore("WR", user.id, "coins missing or not an integer");
    return LobbyVerdict::Ignored;
  }
  // A number above INT64_MAX does not fit the signed type and would convert to an unrelated value.
  // It becomes -1 instead and still has to equal the accepted bet below.
  const std::int64_t bet = coins->is_number_unsigned() && coins->get<std::uint64_t>() > INT64_MAX
                               ? -1
                               : coins->get<std::int64_t>();
  const auto board = data.find("boardSize");
  // The type test must come before get_ref, which throws when the value is not a string.
  if (board == data.end() || !board->is_string() || board->get_ref<const std::string&>() != rules_.BoardSizeText()) {
    Ignore("WR", user.id, "boardSize is not " + rules_.BoardSizeText());
    return LobbyVerdict::Ignored;
  }
  const auto accepted = acceptedBets_.find(user.id);
  if (accepted == acceptedBets_.end() || accepted->second != bet) {
    Ignore("WR", user.id, "bet " + std::to_string(bet) + " was not accepted");
    return LobbyVerdict::Ignored;
  }
  // InMatch also covers a pairing whose escrow is still running, so one user cannot hold two seats
  // at once.
  if (Queued(user.id) || InMatch(user.id)) {
    Ignore("WR", user.id, "already waiting or playing");
    return LobbyVerdict::Ignored;
  }
  // One accepted bet pays for one wait: the next "WR" needs a new BetAccepted.
  acceptedBets_.erase(accepted);
  // Sent before TryPair, which may start the escrow and with it the match's own messages.
  ports_.Send(user.id, "WRR", payload::Empty());
  Enqueue(user, bet, false);
  TryPair(bet);
  return LobbyVerdict::Taken;
}

LobbyVerdict Lobby::Move(const UserId& user, const nlohmann::ordered_json& data) {
  const auto match = matchOf_.find(user);
  if (match == matchOf_.end()) {
    ++stats_.movesIgnored;
    Ignore("MOU", user, "not in a match");
    return LobbyVerdict::Ignored;
  }
  const auto referee = matches_.find(match->second);
  if (referee == matches_.end() || !referee->second->Move(user, data)) {
    ++stats_.requestsIgnored;
    return LobbyVerdict::Ignored;
  }
  return LobbyVerdict::Taken;
}

// Looks in the order a player passes through: queue, escrow, match. During escrow nothing can be
// undone yet, so the user is only noted in `gone`, and EscrowDone refunds the stakes when the
// answer arrives.
LobbyVerdict Lobby::Leave(const UserId& user) {
  if (RemoveFromQueue(user)) {
    Log(MatchPorts::LogLevel::Info, user + " left the queue");
    return LobbyVerdict::Taken;
  }
  for (auto& [id, pairing] : pairings_) {
    for (const MatchPlayer& player : pairing->players) {
      if (!player.isRobot && player.id == user) {
        pairing->gone.push_back(user);
        return LobbyVerdict::Taken;
      }
    }
  }
  const auto match = matchOf_.find(user);
  if (match != matchOf_.end()) {
    const auto referee = matches_.find(match->second);
    if (referee != matches_.end() && referee->second->Leave(user)) return LobbyVerdict::Taken;
  }
  Ignore("BL", user, "neither waiting nor playing");
  return LobbyVerdict::Ignored;
}

void Lobby::Disconnected(const UserId& user) {
  // A returning user must have a bet accepted again before "WR" is taken.
  acceptedBets_.erase(user);
  if (RemoveFromQueue(user)) return;
  for (auto& [id, pairing] : pairings_) {
    for (const MatchPlayer& player : pairing->players) {
      if (!player.isRobot && player.id == user) {
        // A second entry for the same user, say "BL" followed by a lost socket, does no harm:
        // EscrowDone only asks whether the user is in the list.
        pairing->gone.push_back(user);
        return;
      }
    }
  }
  const auto match = matchOf_.find(user);
  if (match == matchOf_.end()) return;
  const auto referee = matches_.find(match->second);
  if (referee != matches_.end()) referee->second->Disconnect(user);
}

// Closing empties the queues but leaves running escrows alone; EscrowDone reads open_ when their
// answers come and refunds them. Accepted bets are kept.
void Lobby::SetOpen(bool open) {
  open_ = open;
  if (open_) return;
  std::size_t dropped = 0;
  if (queue_) queue_->Clear();
  for (auto& [bet, queue] : queues_) {
    dropped += queue.size();
    queue.clear();
  }
  if (dropped > 0) Log(MatchPorts::LogLevel::Info, "lobby closed: " + std::to_string(dropped) + " left waiting");
}

void Lobby::VoidAll() {
  SetOpen(false);
  std::vector<std::string> ids;
  // The ids are copied first because a match that ends goes through MatchEnded, which erases it
  // from matches_ and would break a loop over that map. Each id is then looked up afresh.
  for (const auto& [id, referee] : matches_) ids.push_back(id);
  for (const std::string& id : ids) {
    const auto referee = matches_.find(id);
    if (referee != matches_.end()) referee->second->Void();
  }
}

std::size_t Lobby::QueueLength(std::int64_t bet) const {
  if (queue_) return queue_->Length(bet);
  // find rather than operator[], so asking about a bet nobody waits for yields 0 and adds no empty
  // queue.
  const auto queue = queues_.find(bet);
  return queue == queues_.end() ? 0 : queue->second.size();
}

std::size_t Lobby::RunningMatches() const { return matches_.size(); }

std::vector<MatchSummary> Lobby::Matches() const {
  std::vector<MatchSummary> list;
  for (const auto& [id, referee] : matches_) {
    MatchSummary summary;
    summary.matchId = id;
    summary.bet = referee->Bet();
    for (int seat = 0; seat < 2; ++seat) {
      summary.players[seat] = referee->Player(seat).id;
      summary.scores[seat] = referee->Score(seat);
      summary.robot = summary.robot || referee->Player(seat).isRobot;
    }
    summary.age = std::chrono::duration_cast<Timers::Duration>(timers_.Now() - referee->StartedAt());
    list.push_back(std::move(summary));
  }
  return list;
}

// A pairing counts as a match from the moment its escrow is requested, even if the user has left
// meanwhile, until EscrowDone removes it.
bool Lobby::InMatch(const UserId& user) const {
  if (matchOf_.count(user) > 0) return true;
  for (const auto& [id, pairing] : pairings_) {
    for (const MatchPlayer& player : pairing->players) {
      if (!player.isRobot && player.id == user) return true;
    }
  }
  return false;
}

bool Lobby::Queued(const UserId& user) const {
  if (queue_) return queue_->Holds(user);
  for (const auto& [bet, queue] : queues_) {
    for (const auto& waiting : queue) {
      if (waiting->player.id == user) return true;
    }
  }
  return false;
}

// An outside queue gets only the player and the bet, so `front` has an effect just in the lobby's
// own queues. This function does not pair anyone; the caller decides whether to call TryPair.
void Lobby::Enqueue(const MatchPlayer& user, std::int64_t bet, bool front) {
  if (queue_) {
    queue_->Join(user, bet);
    return;
  }
  auto waiting = std::make_unique<Waiting>(user, timers_);
  const UserId id = user.id;
  // The call captures the id, not the entry. SeatRobot searches for it again and does nothing if
  // the player is no longer queued.
  waiting->robotTimer.Arm(rules_.robotWait, [this, id] { SeatRobot(id); });
  auto& queue = queues_[bet];
  if (front) {
    queue.push_front(std::move(waiting));
  } else {
    queue.push_back(std::move(waiting));
  }
}

bool Lobby::RemoveFromQueue(const UserId& user) {
  if (queue_) return queue_->Leave(user);
  for (auto& [bet, queue] : queues_) {
    const auto found =
        std::find_if(queue.begin(), queue.end(), [&](const auto& waiting) { return waiting->player.id == user; });
    if (found != queue.end()) {
      queue.erase(found);
      return true;
    }
  }
  return false;
}

void Lobby::TryPair(std::int64_t bet) {
  if (queue_) return;
  auto& queue = queues_[bet];
  // More than two can wait here, since a failed escrow puts players back without pairing them.
  // With A and B back in the queue and C newly joined, A and B are paired and C stays.
  while (queue.size() >= 2) {
    std::array<MatchPlayer, 2> players{std::move(queue[0]->player), std::move(queue[1]->player)};
    // Both entries leave the queue before StartPairing, so the players are never queued and paired
    // at the same time. Their profiles were moved out above and must not be read from the entries
    // again.
    queue.pop_front();
    queue.pop_front();
    StartPairing(std::move(players), bet);
  }
}

void Lobby::SeatRobot(const UserId& user) {
  for (auto& [bet, queue] : queues_) {
    const auto found =
        std::find_if(queue.begin(), queue.end(), [&](const auto& waiting) { return waiting->player.id == user; });
    if (found == queue.end()) continue;
    // Moved out before the erase below destroys the entry. `user` may refer to the id held by the
    // timer's own call, so it is not to be read after that erase either.
    MatchPlayer human = std::move((*found)->player);
    const std::int64_t roomBet = bet;
    // Erasing the entry destroys the timer slot whose call is running; nothing of it is used after.
    queue.erase(found);
    MatchPlayer robot = ports_.PickRobot(roomBet);
    // Set here whatever PickRobot returned, because the flag decides who gets messages and
    // balances, who enters matchOf_ and whose stake is marked as a robot's.
    robot.isRobot = true;
    StartPairing({std::move(human), std::move(robot)}, roomBet);
    return;
  }
}

void Lobby::StartMatch(std::array<MatchPlayer, 2> players, std::int64_t bet) {
  StartPairing(std::move(players), bet);
}

void Lobby::StartRobotMatch(MatchPlayer human, std::int64_t bet) {
  MatchPlayer robot = ports_.PickRobot(bet);
  robot.isRobot = true;
  StartPairing({std::move(human), std::move(robot)}, bet);
}

// Requests the escrow for both seats and returns; the match starts only in EscrowDone. The
// callback carries the pairing's number rather than a pointer, so an answer for a pairing already
// handled finds nothing.
void Lobby::StartPairing(std::array<MatchPlayer, 2> players, std::int64_t bet) {
  const std::uint64_t pairingId = nextPairing_++;
  auto pairing = std::make_unique<Pairing>();
  pairing->matchId = ports_.NewMatchId();
  pairing->bet = bet;
  pairing->players = std::move(players);
  EscrowRequest request;
  request.matchId = pairing->matchId;
  request.bet = bet;
  for (int seat = 0; seat < 2; ++seat) {
    request.stakes[seat] = Stake{pairing->players[seat].id, pairing->players[seat].isRobot};
  }
  // Must be stored before Escrow is called, so that the answer finds it however early it comes,
  // and so that Leave and Disconnected can mark players meanwhile.
  pairings_.emplace(pairingId, std::move(pairing));
  std::weak_ptr<Lobby*> self = self_;
  ports_.Escrow(request, [self, pairingId](const EscrowResult& result) {
    const auto lobby = self.lock();
    if (lobby && *lobby) (*lobby)->EscrowDone(pairingId, result);
  });
}

// Ends the pairing in one of three ways: escrow failed, so the players still there are refused or
// queued again; escrow held but someone left or the lobby closed, so it is refunded; otherwise a
// Referee takes over.
void Lobby::EscrowDone(std::uint64_t pairingId, const EscrowResult& result) {
  const auto found = pairings_.find(pairingId);
  if (found == pairings_.end()) return;
  // Taken out of the map first, so a second answer does nothing and a player queued again below is
  // no longer found by InMatch.
  std::unique_ptr<Pairing> pairing = std::move(found->second);
  pairings_.erase(found);
  auto isGone = [&](const UserId& user) {
    return std::find(pairing->gone.begin(), pairing->gone.end(), user) != pairing->gone.end();
  };

  if (!result.ok) {
    ++stats_.escrowFailures;
    Log(MatchPorts::LogLevel::Warning, "match " + pairing->matchId + " not started: escrow failed: " + result.reason);
    // Back to the head of the queue in their old order: the later one is put in front first.
    for (auto player = pairing->players.rbegin(); player != pairing->players.rend(); ++player) {
      if (player->isRobot || isGone(player->id)) continue;
      // Checked before open_, so a player short of coins is told so even while the lobby is
      // closed.
      if (std::find(result.shortOf.begin(), result.shortOf.end(), player->id) != result.shortOf.end()) {
        // The balance no longer covers the bet (spent since "BTCR"): the room's own refusal.
        ports_.Send(player->id, "OUC", payload::Empty());
      } else if (open_) {
        // Not this player's fault: waiting again, with a fresh robot wait. No pairing is tried at
        // once, so a failing store is not hammered.
        Enqueue(*player, pairing->bet, true);
      }
    }
    return;
  }

  // A robot's stake comes out of the house account; it shows its own profile's coins.
  for (int seat = 0; seat < 2; ++seat) {
    if (!pairing->players[seat].isRobot) pairing->players[seat].coins = result.balances[seat];
  }
  const bool someoneGone = std::any_of(pairing->players.begin(), pairing->players.end(), [&](const MatchPlayer& p) {
    return !p.isRobot && isGone(p.id);
  });
  if (someoneGone || !open_) {
    // Undo the escrow; whoever is still there waits again.
    Settlement refund;
    refund.matchId = pairing->matchId;
    refund.bet = pairing->bet;
    refund.kind = SettlementKind::Void;
    refund.reason = "void";
    for (int seat = 0; seat < 2; ++seat) {
      refund.stakes[seat] = Stake{pairing->players[seat].id, pairing->players[seat].isRobot};
    }
    Log(MatchPorts::LogLevel::Info, "match " + pairing->matchId + " not started: a player left during escrow");
    // Goes through the same retries as a finished match's payout, and a successful refund pushes
    // the balances the store reports.
    Close(std::move(refund), 0);
    for (auto player = pairing->players.rbegin(); player != pairing->players.rend(); ++player) {
      if (!player->isRobot && !isGone(player->id) && open_) Enqueue(*player, pairing->bet, true);
    }
    return;
  }

  // Reached only when the match really starts, so the balances after escrow are not shown for a
  // pairing that is about to be refunded.
  for (const MatchPlayer& player : pairing->players) {
    if (!player.isRobot) ports_.PushBalance(player.id, player.coins);
  }
  const bool robot = pairing->players[0].isRobot || pairing->players[1].isRobot;
  ++stats_.matchesStarted;
  if (robot) ++stats_.robotMatchesStarted;
  const int firstMover = std::uniform_int_distribution<int>(0, 1)(random_);
  const std::string matchId = pairing->matchId;
  Log(MatchPorts::LogLevel::Info, "match " + matchId + " started: bet " + std::to_string(pairing->bet) + ", " +
                                      pairing->players[0].id + " vs " + pairing->players[1].id +
                                      (robot ? " (robot)" : ""));
  for (const MatchPlayer& player : pairing->players) {
    // Has to be done before the players are moved into the referee below.
    if (!player.isRobot) matchOf_[player.id] = matchId;
  }
  auto referee = std::make_unique<Referee>(matchId, pairing->bet, std::move(pairing->players), firstMover, rules_,
                                           ports_, timers_, stats_, random_(),
                                           [this](const Settlement& settlement) { MatchEnded(settlement); });
  // The referee is stored in matches_ before Start runs, so a match that ended during Start would
  // be found by MatchEnded. The reference stays valid because moving the unique_ptr does not move
  // the object.
  Referee& started = *referee;
  matches_.emplace(matchId, std::move(referee));
  started.Start();
}

// Frees the players first, then the referee, then sends the settlement, so both can queue again
// without waiting for the store. Robots have no entry in matchOf_, and their lookup simply misses.
void Lobby::MatchEnded(const Settlement& settlement) {
  ++stats_.matchesEnded;
  for (const Stake& stake : settlement.stakes) {
    const auto match = matchOf_.find(stake.user);
    if (match != matchOf_.end() && match->second == settlement.matchId) matchOf_.erase(match);
  }
  const auto found = matches_.find(settlement.matchId);
  if (found != matches_.end()) {
    // The referee is still running the call that ended it: free it once that call is over.
    finished_.push_back(std::move(found->second));
    matches_.erase(found);
    std::weak_ptr<Lobby*> self = self_;
    // Clears every finished referee, not just this one. If two matches end before it runs, the
    // first call frees both and the second finds an empty list.
    timers_.After(Timers::Duration::zero(), [self] {
      const auto lobby = self.lock();
      if (lobby && *lobby) (*lobby)->finished_.clear();
    });
  }
  Close(settlement, 0);
}

// The store's answer leads to one of three ends: success pushes the new balances, a refusal is
// logged and dropped, and an outage schedules this same function with attempt + 1.
void Lobby::Close(Settlement settlement, int attempt) {
  std::weak_ptr<Lobby*> self = self_;
  // The request needs its own copy: the callback takes `settlement` by move, and the order in
  // which the two arguments are evaluated is not fixed.
  const Settlement sent = settlement;
  ports_.Settle(sent, [self, settlement = std::move(settlement), attempt](const SettlementResult& settled) mutable {
    const auto lobby = self.lock();
    if (!lobby || !*lobby) return;
    Lobby& owner = **lobby;
    const std::string& matchId = settlement.matchId;
    if (!settled.ok) {
      if (!settled.storeFailed) {
        ++owner.stats_.settlementFailures;
        owner.Log(MatchPorts::LogLevel::Error, "match " + matchId + " not settled: " + settled.reason);
        return;
      }
      // The store is out: the escrow stays held, and the payout waits for it to come back. The
      // store's outage itself is logged where it is noticed; here once per match.
      if (attempt == 0) {
        ++owner.stats_.settlementFailures;
        owner.Log(MatchPorts::LogLevel::Error, "match " + matchId + " not settled: " + settled.reason + "; trying again");
      }
      // Attempts 0 to 4 wait 1, 2, 4, 8 and 16 s; attempt 5 gives 32 s, cut to 30 s. Capping the
      // exponent at 5 keeps the shift from overflowing however long the outage lasts.
      const auto pause = std::min(kSettleRetryFirst * (1 << std::min(attempt, 5)), kSettleRetryLongest);
      // The move empties `settlement`, and matchId refers into it, so neither may be read after
      // this statement.
      owner.timers_.After(pause, [self, settlement = std::move(settlement), attempt]() mutable {
        const auto again = self.lock();
        if (again && *again) (*again)->Close(std::move(settlement), attempt + 1);
      });
      return;
    }
    if (attempt > 0) {
      // `attempt` starts at 0, so a settlement that succeeds at attempt 2 took 3 tries.
      owner.Log(MatchPorts::LogLevel::Info, "match " + matchId + " settled after " + std::to_string(attempt + 1) + " tries");
    }
    for (const auto& [user, coins] : settled.balances) owner.ports_.PushBalance(user, coins);
  });
}

// Adds to requestsIgnored itself, so callers must not count the same request there again.
void Lobby::Ignore(std::string_view what, const UserId& user, std::string_view why) {
  ++stats_.requestsIgnored;
  Log(MatchPorts::LogLevel::Debug, std::string(what) + " of " + user + " dropped: " + std::string(why));
}

void Lobby::Log(MatchPorts::LogLevel level, const std::string& line) { ports_.Log(level, line); }

}  // namespace server
