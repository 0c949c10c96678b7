#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/core/Services.hpp"
#include "server/wiring/AccountCache.hpp"

namespace server {

class StoreWorker;

// The account services and the match wallet over the store: each request becomes one store job
// on the store's thread, and its answer comes back to the game thread as the reply's payload.
// The reads players repeat (leaderboard, profiles, a bet's balance) go through the AccountCache,
// which every write's outcome here refreshes; they and the reward-video counters are reads the
// store queue may refuse when full (answered as an outage). Knows the store's records; the session
// layer and the match desk see only Services.hpp.
class StoreServices final : public AccountService, public WalletService {
 public:
  // Makes the robot accounts (waiting for the store: start-up only).
  StoreServices(StoreWorker& worker, std::string adSecret);

  // Start-up: voids the matches a previous run left running and refunds their bets; their ids.
  std::vector<std::string> VoidLeftoverMatches();

  void SignIn(const SignInDetails& form, std::function<void(std::optional<SignedIn>)> done) override;
  void Balance(const std::string& userId, std::function<void(std::optional<std::int64_t>)> done) override;
  void Leaderboard(const std::string& userId, std::function<void(std::optional<nlohmann::ordered_json>)> done) override;
  void Profile(const std::string& id, std::function<void(std::optional<nlohmann::ordered_json>)> done) override;
  void Video(const std::string& userId, std::function<void(std::optional<nlohmann::ordered_json>)> done) override;
  void ClaimBonus(const std::string& userId, std::function<void(std::optional<BonusPaid>)> done) override;
  void AdCallback(const std::string& user, const std::string& event, const std::string& sig,
                  std::function<void(AdCallbackAnswer)> done) override;
  void Grant(const std::string& userId, std::int64_t amount, const std::string& note, const std::string& reference,
             std::function<void(nlohmann::ordered_json)> done) override;
  void ShowUser(const std::string& userId, std::function<void(nlohmann::ordered_json)> done) override;
  void CheckLedger(std::function<void(nlohmann::ordered_json)> done) override;
  std::size_t QueueLength() const override;
  bool StoreAvailable() const override;
  StoreFigures StoreCounters() const override;
  void BalanceChanged(const std::string& userId, std::int64_t coins) override;

  // The reads kept in memory (settings, clock).
  AccountCache& Cache() { return *cache_; }

  void Escrow(const std::string& matchId, std::int64_t bet, const std::array<std::string, 2>& seats, int rakePercent,
              std::function<void(EscrowOutcome)> done) override;
  void Settle(const std::string& matchId, const std::string& winner, std::function<void(CloseOutcome)> done) override;
  void Void(const std::string& matchId, std::function<void(CloseOutcome)> done) override;
  const std::vector<RobotIdentity>& Robots() const override { return robots_; }

 private:
  // Tells the cache about a write's outcome, if the cache is still there when it lands.
  std::function<void(AccountId, std::optional<std::int64_t>)> Refresh() const;

  StoreWorker& worker_;
  std::unique_ptr<AccountCache> cache_;
  std::string adSecret_;
  std::vector<RobotIdentity> robots_;
  std::set<std::string> robotIds_;
};

}  // namespace server
