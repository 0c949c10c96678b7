#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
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

  void SendToUser(const UserId& user, std::string_view event, const nlohmann::ordered_json& data) override {
    sent.push_back({user, std::string(event), data});
  }
  // The match logic never broadcasts.
  void Broadcast(std::string_view event, const nlohmann::ordered_json&) override {
    ADD_FAILURE() << "broadcast of " << event;
  }
  void PushBalance(const UserId& user, std::int64_t coins) override { pushes.emplace_back(user, coins); }
  std::string NewMatchId() override { return "match-" + std::to_string(++matchCount); }

  void Escrow(const server::EscrowRequest& request,
              std::function<void(const server::EscrowResult&)> done) override {
    escrows.push_back(request);
    timers_.After(server::Timers::Duration::zero(), [this, request, done] {
      server::EscrowResult result;
      if (storeDown) {
        result.reason = "store unavailable";
        done(result);
        return;
      }
      for (const server::Stake& stake : request.stakes) {
        if (!stake.isRobot && wallet[stake.user] < request.bet) result.shortOf.push_back(stake.user);
        if (stake.isRobot && house < request.bet) result.houseShort = true;
      }
      if (result.houseShort) {
        result.shortOf.clear();
        result.reason = "the house cannot cover the robot's bet";
        done(result);
        return;
      }
      if (!result.shortOf.empty()) {
        result.reason = "balance below the bet";
        done(result);
        return;
      }
      for (int i = 0; i < 2; ++i) {
        const server::Stake& stake = request.stakes[i];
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
    Answer(settlement, std::move(done));
  }

  // A slow store answers once settlementsSlow is cleared, looking again every 100 ms.
  void Answer(const server::Settlement& settlement, std::function<void(const server::SettlementResult&)> done) {
    using namespace std::chrono_literals;
    timers_.After(settlementsSlow ? server::Timers::Duration(100ms) : server::Timers::Duration::zero(),
                  [this, settlement, done] {
      if (settlementsSlow) {
        Answer(settlement, done);
        return;
      }
      server::SettlementResult result;
      if (storeDown || settlementsDown) {
        result.storeFailed = true;
        result.reason = "store unavailable";
        done(result);
        return;
      }
      if (!settled.insert(settlement.matchId).second) {
        result.reason = "already settled";
        done(result);
        return;
      }
      auto account = [&](int seat) -> std::int64_t& {
        const server::Stake& stake = settlement.stakes[seat];
        return stake.isRobot ? house : wallet[stake.user];
      };
      if (settlement.kind == server::SettlementKind::Win) {
        account(settlement.winner) += settlement.payout;
        house += settlement.rake;
      } else {
        account(0) += settlement.bet;
        account(1) += settlement.bet;
      }
      escrowHeld -= 2 * settlement.bet;
      for (const server::Stake& stake : settlement.stakes) {
        if (!stake.isRobot) result.balances.emplace_back(stake.user, wallet[stake.user]);
      }
      result.ok = true;
      done(result);
    });
  }

  bool Hold(const server::Settlement& settlement) override {
    held.push_back(settlement.matchId);
    sentAtHold.push_back(sent.size());
    return holdWorks;
  }
  void Release(const std::string& matchId) override { released.push_back(matchId); }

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
  std::vector<std::string> held;      // match ids handed to Hold, in order
  std::vector<std::string> released;  // match ids handed to Release
  std::vector<std::size_t> sentAtHold;  // how many messages had been sent at each Hold
  bool holdWorks = true;              // Hold's answer (false: the disk refused too)
  std::vector<std::int64_t> robotBets;
  std::vector<std::pair<LogLevel, std::string>> logs;
  std::map<UserId, std::int64_t> wallet;
  std::int64_t house = 100000;
  std::int64_t escrowHeld = 0;
  bool storeDown = false;
  bool settlementsDown = false;  // the store fails settlements only (escrows still work)
  bool settlementsSlow = false;  // settlements are answered only once this is cleared
  int matchCount = 0;

 private:
  server::SimulatedTimers& timers_;
  // Ids of the matches already paid out or refunded. Failed tries are not entered.
  std::set<std::string> settled;
};

}  // namespace matchtest
