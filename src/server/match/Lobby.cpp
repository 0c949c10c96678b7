/*
 * Brings two players together, secures their bets and runs their match to its end. A human who
 * passes WaitForRoom waits in the queue of the bet until TryPair finds a second human or SeatRobot
 * adds a robot. StartPairing then asks for the escrow, and EscrowDone either creates a Referee or
 * sends the players back. MatchEnded takes the finished match out and hands its settlement to
 * closer_. A player moves from queues_ to pairings_ to matches_, and matchOf_ leads from a human
 * to the running match. When queue_ is set, it takes the place of the lobby's own queues.
 */
#include "server/match/Lobby.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "server/match/MatchPayloads.hpp"
#include "server/match/Referee.hpp"

namespace server {
namespace {

// A player whose robot's escrow failed (an empty house, a store outage) waits this long, for a
// human meanwhile, before a robot is tried again: never a loop of failing escrows.
constexpr Timers::Duration kRobotRetry{30000};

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
  std::array<MatchPlayer, 2> players;
  // Humans who left or disconnected while the escrow ran.
  std::vector<UserId> gone;
  // Set for a private table's pair or a rematch.
  Lobby::Undone undone;
};

Lobby::Lobby(MatchRules rules, MatchPorts& ports, Timers& timers, std::uint64_t seed)
    : rules_(std::move(rules)),
      ports_(ports),
      timers_(timers),
      random_(seed),
      closer_(ports, timers, stats_),
      tables_(ports, timers, seed ^ 0x5bd1e995ULL,
              [this](std::array<MatchPlayer, 2> players, std::int64_t bet, const std::string& code) {
                // The last argument is what happens if the pair falls apart: the player is told
                // the table failed and is not put into a room's queue.
                StartPrivate(std::move(players), bet, [this, code](const UserId& user) {
                  ports_.SendToUser(user, "FX", payload::TableEnded(code, "failed"));
                });
              },
              [this](const UserId& user) { Leave(user); }),
      rematch_(ports, timers,
               [this](std::array<MatchPlayer, 2> players, std::int64_t bet) {
                 // Called before StartPrivate, which moves the players away.
                 if (rematchSeats_) rematchSeats_(players);
                 StartPrivate(std::move(players), bet, [this](const UserId& user) {
                   ports_.SendToUser(user, "RMR", payload::RematchState("failed"));
                 });
               }),
      self_(std::make_shared<Lobby*>(this)) {}

Lobby::~Lobby() {
  // Late store answers and deferred clean-ups find the lobby gone.
  *self_ = nullptr;
  // Later locks of the weak pointers fail from here on; the null above covers a callback that
  // already holds one.
  self_.reset();
}

// One bet is remembered per user and a newer one replaces it. A bet without a room changes
// nothing, so an earlier acceptance stays valid.
void Lobby::BetAccepted(const UserId& user, std::int64_t bet) {
  if (rules_.HasRoom(bet)) acceptedBets_[user] = bet;
}

// Every check comes before the first change, so a refused request leaves the accepted bet, an open
// table and a rematch wish as they were. The client gets no answer to a refusal; it is only
// counted and logged.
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
  // An unsigned value such as 9223372036854775808 does not fit the signed type. It becomes -1
  // instead of wrapping, and then has to pass the test against the accepted bet like any other
  // number.
  const std::int64_t bet = coins->is_number_unsigned() && coins->get<std::uint64_t>() > INT64_MAX
                               ? -1
                               : coins->get<std::int64_t>();
  const auto board = data.find("boardSize");
  if (board == data.end() || !board->is_string() || board->get_ref<const std::string&>() != rules_.BoardSizeText()) {
    Ignore("WR", user.id, "boardSize is not " + rules_.BoardSizeText());
    return LobbyVerdict::Ignored;
  }
  const auto accepted = acceptedBets_.find(user.id);
  if (accepted == acceptedBets_.end() || accepted->second != bet) {
    Ignore("WR", user.id, "bet " + std::to_string(bet) + " was not accepted");
    return LobbyVerdict::Ignored;
  }
  if (!Free(user.id)) {
    Ignore("WR", user.id, "already waiting or playing");
    return LobbyVerdict::Ignored;
  }
  // An acceptance is good for one entry into the queue. A player put back after a failed escrow
  // needs no new one, because Requeue goes straight to Enqueue.
  acceptedBets_.erase(accepted);
  // Whoever joins a queue gives up a table or a rematch, which could otherwise seat the same
  // person a second time.
  tables_.Cancel(user.id);
  rematch_.Withdraw(user.id);
  // Sent before the pairing, so that it comes ahead of anything a match started by TryPair sends.
  ports_.SendToUser(user.id, "WRR", payload::Empty());
  Enqueue(user, bet, false, rules_.robotWait);
  TryPair(bet);
  return LobbyVerdict::Taken;
}

LobbyVerdict Lobby::Move(const UserId& user, const nlohmann::ordered_json& data) {
  const auto match = matchOf_.find(user);
  if (match == matchOf_.end()) {
    // Ignore raises requestsIgnored itself, so only movesIgnored is added here; the branch below
    // does not call Ignore and counts for itself.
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

// Looks for the user in the order of the way to a match: table, queue, pairing, running match. The
// first place that has the user takes the request, and a referee that refuses lets it fall through
// to Ignore.
LobbyVerdict Lobby::Leave(const UserId& user) {
  // Leaving the code's screen closes the table as leaving the match panel leaves the queue.
  if (tables_.Cancel(user)) return LobbyVerdict::Taken;
  if (RemoveFromQueue(user)) {
    Log(MatchPorts::LogLevel::Info, user + " left the queue");
    return LobbyVerdict::Taken;
  }
  for (auto& [id, pairing] : pairings_) {
    for (const MatchPlayer& player : pairing->players) {
      if (!player.isRobot && player.id == user) {
        // A running escrow is not called back. The name is only noted, and EscrowDone refunds the
        // bets when the answer arrives.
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

// Walks the same places as Leave, but also forgets the accepted bet, so after reconnecting the bet
// must be accepted again before the user can queue.
void Lobby::Disconnected(const UserId& user) {
  acceptedBets_.erase(user);
  tables_.Gone(user);
  rematch_.Withdraw(user);
  if (RemoveFromQueue(user)) return;
  for (auto& [id, pairing] : pairings_) {
    for (const MatchPlayer& player : pairing->players) {
      if (!player.isRobot && player.id == user) {
        pairing->gone.push_back(user);
        return;
      }
    }
  }
  const auto match = matchOf_.find(user);
  if (match == matchOf_.end()) return;
  const auto referee = matches_.find(match->second);
  if (referee == matches_.end()) return;
  // The referee is first offered the absence with the rejoin time; only if it declines is the
  // player treated as disconnected at once.
  if (referee->second->Absent(user, rules_.rejoin)) return;
  referee->second->Disconnect(user);
}

// Closing empties what is still waiting and leaves running matches alone. Pairings in escrow stay
// too: EscrowDone sees open_ false and refunds them. Opening again only sets the flag and brings
// nobody back.
void Lobby::SetOpen(bool open) {
  open_ = open;
  if (open_) return;
  tables_.CloseAll();
  rematch_.Clear();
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
  // The ids are copied first because a voided match can come back through MatchEnded, which erases
  // from matches_ and would break a loop over it. Each id is looked up anew for the same reason.
  std::vector<std::string> ids;
  for (const auto& [id, referee] : matches_) ids.push_back(id);
  for (const std::string& id : ids) {
    const auto referee = matches_.find(id);
    if (referee != matches_.end()) referee->second->Void();
  }
}

std::size_t Lobby::QueueLength(std::int64_t bet) const {
  if (queue_) return queue_->Length(bet);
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

// A pair whose escrow is still running counts as in a match, although matchOf_ has no entry for it
// yet.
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

void Lobby::Enqueue(const MatchPlayer& user, std::int64_t bet, bool front, Timers::Duration robotWait) {
  if (queue_) {
    // Join has no place for `front`, so with queue_ set a returning player gets no say here about
    // the position.
    queue_->Join(user, bet, robotWait);
    return;
  }
  auto waiting = std::make_unique<Waiting>(user, timers_);
  const UserId id = user.id;
  // The timer keeps the user's id and not the entry, so SeatRobot searches again and does nothing
  // if the user is no longer queued.
  waiting->robotTimer.Arm(robotWait, [this, id] { SeatRobot(id); });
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
  // The two longest waiting go first: with A, B, C, D and E queued, A meets B, C meets D and E
  // stays.
  while (queue.size() >= 2) {
    std::array<MatchPlayer, 2> players{std::move(queue[0]->player), std::move(queue[1]->player)};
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
    // Moved out before the entry is erased, since the player is needed for the pairing afterwards.
    MatchPlayer human = std::move((*found)->player);
    const std::int64_t roomBet = bet;
    // Erasing the entry destroys the timer slot whose call is running; nothing of it is used after.
    queue.erase(found);
    MatchPlayer robot = ports_.PickRobot(roomBet);
    // Set whatever PickRobot returned, because the escrow, the refund and the messages all tell
    // robots from humans by this flag.
    robot.isRobot = true;
    StartPairing({std::move(human), std::move(robot)}, roomBet);
    return;
  }
}

// Skips the queue, but passes no `undone`: if the escrow fails, the humans go to the queue of this
// bet like any others.
void Lobby::StartMatch(std::array<MatchPlayer, 2> players, std::int64_t bet) {
  StartPairing(std::move(players), bet);
}

void Lobby::StartRobotMatch(MatchPlayer human, std::int64_t bet) {
  MatchPlayer robot = ports_.PickRobot(bet);
  robot.isRobot = true;
  StartPairing({std::move(human), std::move(robot)}, bet);
}

void Lobby::StartPairing(std::array<MatchPlayer, 2> players, std::int64_t bet, Undone undone) {
  const std::uint64_t pairingId = nextPairing_++;
  auto pairing = std::make_unique<Pairing>();
  pairing->undone = std::move(undone);
  pairing->matchId = ports_.NewMatchId();
  pairing->bet = bet;
  pairing->players = std::move(players);
  EscrowRequest request;
  request.matchId = pairing->matchId;
  request.bet = bet;
  for (int seat = 0; seat < 2; ++seat) {
    request.stakes[seat] = Stake{pairing->players[seat].id, pairing->players[seat].isRobot};
  }
  // Stored before the escrow is requested, because an answer given within that call must already
  // find the pairing.
  pairings_.emplace(pairingId, std::move(pairing));
  // The answer may come after the lobby is destroyed, so the callback holds a weak pointer and the
  // id instead of `this`.
  std::weak_ptr<Lobby*> self = self_;
  ports_.Escrow(request, [self, pairingId](const EscrowResult& result) {
    const auto lobby = self.lock();
    if (lobby && *lobby) (*lobby)->EscrowDone(pairingId, result);
  });
}

void Lobby::EscrowDone(std::uint64_t pairingId, const EscrowResult& result) {
  const auto found = pairings_.find(pairingId);
  if (found == pairings_.end()) return;
  std::unique_ptr<Pairing> pairing = std::move(found->second);
  // Taken out at once, so a second answer for the same id finds nothing and no bet is handled
  // twice.
  pairings_.erase(found);
  auto isGone = [&](const UserId& user) {
    return std::find(pairing->gone.begin(), pairing->gone.end(), user) != pairing->gone.end();
  };

  const bool robot = pairing->players[0].isRobot || pairing->players[1].isRobot;
  if (!result.ok) {
    ++stats_.escrowFailures;
    if (result.houseShort) {
      HouseShort(pairing->bet);
    } else {
      Log(MatchPorts::LogLevel::Warning, "match " + pairing->matchId + " not started: escrow failed: " + result.reason);
    }
    // Back to the head of the queue in their old order: the later one is put in front first.
    for (auto player = pairing->players.rbegin(); player != pairing->players.rend(); ++player) {
      if (player->isRobot || isGone(player->id)) continue;
      // Only the player who is short is refused; the other one goes back to waiting with the usual
      // robotWait.
      if (std::find(result.shortOf.begin(), result.shortOf.end(), player->id) != result.shortOf.end()) {
        // The balance no longer covers the bet (spent since "BTCR"): the room's own refusal.
        ports_.SendToUser(player->id, "OUC", payload::Empty());
      } else {
        // Not this player's fault: waiting again. After a store failure or an empty house, for a
        // robot only after a pause, so neither is hammered.
        const bool storeOrHouse = result.shortOf.empty();
        // The larger value wins, so the pause never shortens a longer setting: a robotWait of
        // 10000 becomes 30000, one of 45000 stays.
        Requeue(*pairing, *player, storeOrHouse ? std::max(rules_.robotWait, kRobotRetry) : rules_.robotWait);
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
  // The lobby may have closed while the escrow ran, so open_ is tested again here and not just on
  // entering the queue.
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
    // This match never reached matches_, so the refund goes straight to closer_ and not through
    // MatchEnded, which would count it as ended.
    closer_.Close(MatchEnd{std::move(refund), {}, nullptr});
    for (auto player = pairing->players.rbegin(); player != pairing->players.rend(); ++player) {
      // Walked backwards as above, so a pair A, B stands as A, B at the head again. If the lobby
      // has closed, Requeue puts nobody back.
      if (!player->isRobot && !isGone(player->id)) Requeue(*pairing, *player, rules_.robotWait);
    }
    return;
  }
  // A robot's stake was just paid, which shows that the house can afford this bet.
  if (robot) HouseCovers(pairing->bet);

  for (const MatchPlayer& player : pairing->players) {
    // Done only after the refund branch, so these balances go out just for a match that really
    // starts.
    if (!player.isRobot) ports_.PushBalance(player.id, player.coins);
  }
  ++stats_.matchesStarted;
  if (robot) ++stats_.robotMatchesStarted;
  const int firstMover = std::uniform_int_distribution<int>(0, 1)(random_);
  const std::string matchId = pairing->matchId;
  // Logged before the Referee is built, because the players are moved into it.
  Log(MatchPorts::LogLevel::Info, "match " + matchId + " started: bet " + std::to_string(pairing->bet) + ", " +
                                      pairing->players[0].id + " vs " + pairing->players[1].id +
                                      (robot ? " (robot)" : ""));
  // Robots get no entry, so lookups by user find humans only.
  for (const MatchPlayer& player : pairing->players) {
    if (!player.isRobot) matchOf_[player.id] = matchId;
  }
  auto referee = std::make_unique<Referee>(matchId, pairing->bet, std::move(pairing->players), firstMover, rules_,
                                           ports_, timers_, stats_, random_(),
                                           [this](const MatchEnd& end) { MatchEnded(end); });
  // The reference outlives the move into the map, since only the pointer moves. Start comes last,
  // so that a match ending within it is already registered for MatchEnded to find.
  Referee& started = *referee;
  matches_.emplace(matchId, std::move(referee));
  started.Start();
}

// A private pair or a rematch is told through `undone` and never enters a public queue. Others go
// to the front, but are not paired here: they wait for the robot timer or for the next TryPair in
// their room, so a failing escrow is not retried at once.
void Lobby::Requeue(Pairing& pairing, const MatchPlayer& player, Timers::Duration robotWait) {
  if (pairing.undone) {
    pairing.undone(player.id);
  } else if (open_) {
    Enqueue(player, pairing.bet, true, robotWait);
  }
}

void Lobby::HouseShort(std::int64_t bet) {
  ++stats_.houseShortfalls;
  // Every failure is counted, but a room enters the set once and the warning is logged only for
  // the first room. If 100 is short and then 500, the second joins silently.
  if (!houseShortRooms_.insert(bet).second) return;
  if (houseShortRooms_.size() == 1) {
    stats_.houseShort = true;
    Log(MatchPorts::LogLevel::Warning,
        "the house cannot cover a robot's bet of " + std::to_string(bet) +
            ": players wait for a human until the house account is topped up (sos-server admin grant)");
  }
}

void Lobby::HouseCovers(std::int64_t bet) {
  // A house that covers this bet covers every smaller one.
  std::vector<std::int64_t> covered;
  // With 100, 500 and 1000 short, a paid bet of 500 clears 100 and 500; 1000 remains, so
  // houseShort stays true. The rooms are collected first because erasing inside this loop would
  // invalidate its iterator.
  for (const std::int64_t room : houseShortRooms_) {
    if (room <= bet) covered.push_back(room);
  }
  if (covered.empty()) return;
  for (const std::int64_t room : covered) houseShortRooms_.erase(room);
  if (houseShortRooms_.empty()) {
    stats_.houseShort = false;
    Log(MatchPorts::LogLevel::Info, "the house covers robots' bets again");
  }
  // Whoever waits in those rooms on the long retry gets the usual wait for a robot again.
  for (const std::int64_t room : covered) {
    const auto queue = queues_.find(room);
    if (queue == queues_.end()) continue;
    for (const auto& waiting : queue->second) {
      const UserId id = waiting->player.id;
      // The wait counts from now for everyone in the room, however long they have already been
      // there.
      waiting->robotTimer.Arm(rules_.robotWait, [this, id] { SeatRobot(id); });
    }
  }
}

void Lobby::MatchEnded(const MatchEnd& end) {
  const Settlement& settlement = end.settlement;
  ++stats_.matchesEnded;
  for (const Stake& stake : settlement.stakes) {
    const auto match = matchOf_.find(stake.user);
    // Compared with the match id, so the end of an old match cannot remove the entry of a newer
    // one. A robot's id simply finds nothing.
    if (match != matchOf_.end() && match->second == settlement.matchId) matchOf_.erase(match);
  }
  const auto found = matches_.find(settlement.matchId);
  if (found != matches_.end() && end.announceTo.size() == 2) {
    // Both people saw the result: they may ask to play again.
    rematch_.Offer({found->second->Player(0), found->second->Player(1)}, settlement.bet);
  }
  if (found != matches_.end()) {
    // The referee is still running the call that ended it: free it once that call is over.
    finished_.push_back(std::move(found->second));
    matches_.erase(found);
    std::weak_ptr<Lobby*> self = self_;
    // A zero delay runs the clean-up from the timers, after the referee's own call has returned;
    // destroying it here would pull the object from under that call. The weak pointer covers a
    // lobby destroyed in between.
    timers_.After(Timers::Duration::zero(), [self] {
      const auto lobby = self.lock();
      if (lobby && *lobby) (*lobby)->finished_.clear();
    });
  }
  // `end` may live in the referee just freed: copied before anything else runs.
  closer_.Close(MatchEnd(end));
}

// The common end of requests that are dropped: counted and logged at debug level, with nothing
// sent to the user.
void Lobby::Ignore(std::string_view what, const UserId& user, std::string_view why) {
  ++stats_.requestsIgnored;
  Log(MatchPorts::LogLevel::Debug, std::string(what) + " of " + user + " dropped: " + std::string(why));
}

void Lobby::Log(MatchPorts::LogLevel level, const std::string& line) { ports_.Log(level, line); }

}  // namespace server
