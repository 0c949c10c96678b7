/*
 * Keeps messages, logs, store requests and coins in public containers that the tests read and
 * change directly. Escrow and Settle record the request at once and do the rest in a zero-delay
 * timer, which reads the outage flags only when it runs. A bet moves from a wallet or the house
 * into escrowHeld and leaves it again at settlement, so Total stays the same as long as payout and
 * rake add up to both bets.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/match/MatchPorts.hpp"
#include "server/match/SimulatedTimers.hpp"

namespace matchtest {

using server::UserId;

struct Sent {
  UserId user;
  std::string event;
  nlohmann::ordered_json data;
};

// The rest of the server as the match logic sees it: a recorder of every message, and a small
// wallet with a house account that does what the store promises (escrow all or nothing, settle
// once per match). Store answers arrive later on the simulated clock, never inside the call.
class FakePorts final : public server::MatchPorts {
 public:
  // The timers are held by reference and must outlive this object. Pending store answers point
  // back to it, so it must also still exist when they run.
  explicit FakePorts(server::SimulatedTimers& timers) : timers_(timers) {}

  void Send(const UserId& user, std::string_view event, const nlohmann::ordered_json& data) override {
    sent.push_back({user, std::string(event), data});
  }
  void PushBalance(const UserId& user, std::int64_t coins) override { pushes.emplace_back(user, coins); }
  // Counts up before use, so the first match is match-1, the name the tests look for in the log.
  std::string NewMatchId() override { return "match-" + std::to_string(++matchCount); }

  void Escrow(const server::EscrowRequest& request,
              std::function<void(const server::EscrowResult&)> done) override {
    escrows.push_back(request);
    // Request and callback are captured by copy, because the caller's references may be gone by
    // the time this runs.
    timers_.After(server::Timers::Duration::zero(), [this, request, done] {
      server::EscrowResult result;
      if (storeDown) {
        result.reason = "store unavailable";
        done(result);
        return;
      }
      // Both players are checked before any coin moves, which makes the escrow all or nothing. A
      // user without a wallet gets one with 0 coins here and is short of any positive bet. The
      // house is not checked for robots.
      for (const server::Stake& stake : request.stakes) {
        if (!stake.isRobot && wallet[stake.user] < request.bet) result.shortOf.push_back(stake.user);
      }
      if (!result.shortOf.empty()) {
        result.reason = "balance below the bet";
        done(result);
        return;
      }
      for (int i = 0; i < 2; ++i) {
        const server::Stake& stake = request.stakes[i];
        // A reference, so the subtraction reaches the real account. With a bet of 100, a wallet of
        // 1000 drops to 900, and both rounds together put 200 into escrow.
        std::int64_t& account = stake.isRobot ? house : wallet[stake.user];
        account -= request.bet;
        escrowHeld += request.bet;
        result.balances[i] = account;
      }
      result.ok = true;
      done(result);
    });
  }

  void Settle(const server::Settlement& settlement,
              std::function<void(const server::SettlementResult&)> done) override {
    settlements.push_back(settlement);
    timers_.After(server::Timers::Duration::zero(), [this, settlement, done] {
      server::SettlementResult result;
      // Fails before the match id is noted below, so the same settlement can be sent again and
      // succeed later.
      if (storeDown || settlementsDown) {
        result.storeFailed = true;
        result.reason = "store unavailable";
        done(result);
        return;
      }
      // The insert reports false for an id already in the set, so a repeat pays nothing. It leaves
      // storeFailed unset, which tells it apart from an outage.
      if (!settled.insert(settlement.matchId).second) {
        result.reason = "already settled";
        done(result);
        return;
      }
      auto account = [&](int seat) -> std::int64_t& {
        const server::Stake& stake = settlement.stakes[seat];
        return stake.isRobot ? house : wallet[stake.user];
      };
      // For a bet of 100, the winner's 180 and the rake of 20 use up the 200 taken from escrow
      // below. Any other kind gives both sides their bet back.
      if (settlement.kind == server::SettlementKind::Win) {
        account(settlement.winner) += settlement.payout;
        house += settlement.rake;
      } else {
        account(0) += settlement.bet;
        account(1) += settlement.bet;
      }
      escrowHeld -= 2 * settlement.bet;
      for (const server::Stake& stake : settlement.stakes) {
        // A robot's coins belong to the house, so it has no balance to report.
        if (!stake.isRobot) result.balances.emplace_back(stake.user, wallet[stake.user]);
      }
      result.ok = true;
      done(result);
    });
  }

  // The same robot is returned for every bet, so tests can name it. The bet is only recorded.
  server::MatchPlayer PickRobot(std::int64_t bet) override {
    robotBets.push_back(bet);
    return server::MatchPlayer{"robot-7", "Meera", "12", "robot-socket-7", true, 4321};
  }

  void Log(LogLevel level, std::string_view line) override { logs.push_back({level, std::string(line)}); }

  // Every message to `user`, in order.
  std::vector<Sent> To(const UserId& user) const {
    std::vector<Sent> list;
    for (const Sent& s : sent) {
      if (s.user == user) list.push_back(s);
    }
    return list;
  }
  std::vector<std::string> EventsTo(const UserId& user) const {
    std::vector<std::string> list;
    for (const Sent& s : sent) {
      if (s.user == user) list.push_back(s.event);
    }
    return list;
  }
  // The last message of that event to `user`; null when there is none.
  nlohmann::ordered_json Last(const UserId& user, std::string_view event) const {
    // Searches from the end, so the newest match wins.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->user == user && it->event == event) return it->data;
    }
    return nullptr;
  }
  bool Logged(LogLevel level, std::string_view part) const {
    for (const auto& [l, line] : logs) {
      if (l == level && line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::int64_t Total() const {
    std::int64_t total = house + escrowHeld;
    for (const auto& [user, coins] : wallet) total += coins;
    return total;
  }

  std::vector<Sent> sent;
  std::vector<std::pair<UserId, std::int64_t>> pushes;
  std::vector<server::EscrowRequest> escrows;
  std::vector<server::Settlement> settlements;
  std::vector<std::int64_t> robotBets;
  std::vector<std::pair<LogLevel, std::string>> logs;
  std::map<UserId, std::int64_t> wallet;
  std::int64_t house = 100000;
  std::int64_t escrowHeld = 0;
  // Fails escrows and settlements alike.
  bool storeDown = false;
  bool settlementsDown = false;  // the store fails settlements only (escrows still work)
  int matchCount = 0;

 private:
  server::SimulatedTimers& timers_;
  // Ids of the matches already paid out or refunded. Failed tries are not entered.
  std::set<std::string> settled;
};

}  // namespace matchtest
