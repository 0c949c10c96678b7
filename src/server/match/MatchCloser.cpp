#include "server/match/MatchCloser.hpp"

#include <algorithm>
#include <utility>

namespace server {
namespace {

// Pauses between tries of a settlement the store could not take: 1 s, doubling, at most 30 s.
constexpr Timers::Duration kSettleRetryFirst{1000};
constexpr Timers::Duration kSettleRetryLongest{30000};
// How long a match's end waits for the store's commit before it is held on disk and announced
// anyway: a slow store must not keep players from their result.
constexpr Timers::Duration kAnnounceWithin{2000};

}  // namespace

// An ended match until the store took its settlement.
struct MatchCloser::Closing {
  explicit Closing(Timers& timers) : timer(timers) {}
  MatchEnd end;
  bool announced = false;
  bool held = false;  // on disk, to be released once the store took it
  int attempt = 0;    // tries that found the store out
  // The announcement's deadline while the first try is out; then the pause before the next try.
  TimerSlot timer;
};

MatchCloser::MatchCloser(MatchPorts& ports, Timers& timers, LobbyStats& stats)
    : ports_(ports), timers_(timers), stats_(stats), self_(std::make_shared<MatchCloser*>(this)) {}

MatchCloser::~MatchCloser() {
  // Late store answers find the closer gone.
  *self_ = nullptr;
}

void MatchCloser::Close(MatchEnd end) {
  const std::string matchId = end.settlement.matchId;
  auto closing = std::make_unique<Closing>(timers_);
  closing->end = std::move(end);
  const bool worthHolding = !closing->end.announceTo.empty() || closing->end.settlement.kind != SettlementKind::Void;
  if (worthHolding) closing->timer.Arm(kAnnounceWithin, [this, matchId] {
    const auto found = closings_.find(matchId);
    if (found == closings_.end()) return;
    Log(MatchPorts::LogLevel::Warning, "match " + matchId + ": the store has not settled it in time; result held");
    HoldAndAnnounce(*found->second);
  });
  closings_[matchId] = std::move(closing);
  TrySettle(matchId);
}

void MatchCloser::TrySettle(const std::string& matchId) {
  const auto found = closings_.find(matchId);
  if (found == closings_.end()) return;
  std::weak_ptr<MatchCloser*> self = self_;
  ports_.Settle(found->second->end.settlement, [self, matchId](const SettlementResult& settled) {
    const auto closer = self.lock();
    if (closer && *closer) (*closer)->Settled(matchId, settled);
  });
}

void MatchCloser::Settled(const std::string& matchId, const SettlementResult& settled) {
  const auto found = closings_.find(matchId);
  if (found == closings_.end()) return;
  Closing& closing = *found->second;
  if (!settled.ok && settled.storeFailed) {
    // The store is out: the escrow stays held, and the payout waits for it to come back. The
    // store's outage itself is logged where it is noticed; here once per match.
    if (closing.attempt == 0) {
      ++stats_.settlementFailures;
      Log(MatchPorts::LogLevel::Error, "match " + matchId + " not settled: " + settled.reason + "; trying again");
    }
    HoldAndAnnounce(closing);
    const auto pause = std::min(kSettleRetryFirst * (1 << std::min(closing.attempt, 5)), kSettleRetryLongest);
    ++closing.attempt;
    closing.timer.Arm(pause, [this, matchId] { TrySettle(matchId); });
    return;
  }
  if (!settled.ok) {
    ++stats_.settlementFailures;
    Log(MatchPorts::LogLevel::Error, "match " + matchId + " not settled: " + settled.reason);
  } else if (closing.attempt > 0) {
    Log(MatchPorts::LogLevel::Info, "match " + matchId + " settled after " + std::to_string(closing.attempt + 1) + " tries");
  }
  if (closing.held) ports_.Release(matchId);
  Announce(closing);
  if (settled.ok) {
    for (const auto& [user, coins] : settled.balances) ports_.PushBalance(user, coins);
  }
  closings_.erase(found);
}

void MatchCloser::HoldAndAnnounce(Closing& closing) {
  const Settlement& settlement = closing.end.settlement;
  // A void needs no record: the next start voids what is left running anyway.
  if (!closing.held && settlement.kind != SettlementKind::Void) {
    closing.held = ports_.Hold(settlement);
    if (closing.held) {
      ++stats_.resultsHeld;
    } else {
      Log(MatchPorts::LogLevel::Error,
          "match " + settlement.matchId + ": its result could not be held on disk either; it lives in memory until the store is back");
    }
  }
  Announce(closing);
}

void MatchCloser::Announce(Closing& closing) {
  if (closing.announced) return;
  closing.announced = true;
  for (const UserId& user : closing.end.announceTo) ports_.SendToUser(user, "RST", closing.end.result);
}

}  // namespace server
