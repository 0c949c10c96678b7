#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/match/MatchPlayer.hpp"
#include "server/match/Outbox.hpp"
#include "server/match/Settlement.hpp"

namespace server {

// The seams between the session layer and the parts behind it. Users are known here by their
// id's decimal text, the form it has on the wire. Every `done` is called later on the game
// thread (never from inside the call), exactly once; a failed store job reports nothing found.

// A signed-in account as the session layer keeps it.
struct Account {
  std::string userId;
  std::string loginType;
  std::string name;
  std::string picture;
  std::int64_t coins = 0;
};

// A sign-in form once read: the login type, its key (device id of a guest, social id of a social
// user), and the name and picture as sent (the store validates them).
struct SignInDetails {
  std::string loginType;
  std::string loginKey;
  std::string name;
  std::string picture;
  // False: only an existing account signs in (the client address made its new accounts).
  bool mayCreate = true;
};

struct SignedIn {
  Account account;
  bool created = false;
  nlohmann::ordered_json record;  // the "data" of "SPR"/"OMR"
  // No account for this login, and none was made (SignInDetails::mayCreate false); nothing else
  // is set.
  bool newAccountRefused = false;
};

struct BonusPaid {
  bool paid = false;  // false: today's bonus was collected before
  std::int64_t coins = 0;
};

// The HTTP answer of an ad callback and, when a video was paid now, what to push to the user.
struct AdCallbackAnswer {
  unsigned status = 400;
  std::string body;
  bool credited = false;  // paid by this call (a replay answers "ok" without paying)
  std::string userId;
  std::int64_t coins = 0;
  nlohmann::ordered_json video;  // the "data" of "SVDR"
};

// The store's counters since start, for the metrics page.
struct StoreFigures {
  std::uint64_t jobs = 0;          // store jobs run
  std::uint64_t readsRefused = 0;  // reads refused for a full store queue (answered as an outage)
  std::uint64_t readsShared = 0;   // reads answered from memory or by a read already under way
  // Transactions run again after losing a race with another server, by SQLSTATE ("40P01"
  // deadlock, "40001" serialization failure, "23505" unique key); and those that lost every try.
  std::vector<std::pair<std::string, std::uint64_t>> retries;
  std::uint64_t retriesExhausted = 0;
};

// Accounts and services, over the store.
class AccountService {
 public:
  virtual ~AccountService() = default;

  virtual void SignIn(const SignInDetails& form, std::function<void(std::optional<SignedIn>)> done) = 0;
  virtual void Balance(const std::string& userId, std::function<void(std::optional<std::int64_t>)> done) = 0;
  // "LBR", "DUPR" (any account, by id text; nothing for an unknown id), "VDR".
  virtual void Leaderboard(const std::string& userId, std::function<void(std::optional<nlohmann::ordered_json>)> done) = 0;
  virtual void Profile(const std::string& id, std::function<void(std::optional<nlohmann::ordered_json>)> done) = 0;
  virtual void Video(const std::string& userId, std::function<void(std::optional<nlohmann::ordered_json>)> done) = 0;
  virtual void ClaimBonus(const std::string& userId, std::function<void(std::optional<BonusPaid>)> done) = 0;
  // Checks and pays an ad callback.
  virtual void AdCallback(const std::string& user, const std::string& event, const std::string& sig,
                          std::function<void(AdCallbackAnswer)> done) = 0;

  // For the admin port; each answers a JSON object with "ok" and the details, or an "error".
  virtual void Grant(const std::string& userId, std::int64_t amount, const std::string& note,
                     const std::string& reference, std::function<void(nlohmann::ordered_json)> done) = 0;
  virtual void ShowUser(const std::string& userId, std::function<void(nlohmann::ordered_json)> done) = 0;
  virtual void CheckLedger(std::function<void(nlohmann::ordered_json)> done) = 0;
  virtual std::size_t QueueLength() const = 0;
  // False while the store fails every job (an outage), for the metrics page.
  virtual bool StoreAvailable() const { return true; }
  virtual StoreFigures StoreCounters() const { return {}; }
  // A balance push for the user arrived (from this node or another): what is known of the account
  // in memory is read again.
  virtual void BalanceChanged(const std::string& userId, std::int64_t coins) {
    (void)userId;
    (void)coins;
  }
};

// A robot identity for the lobby.
struct RobotIdentity {
  std::string userId;
  std::string name;
  std::string picture;
  std::int64_t coins = 0;
};

// The wallet answers in the match logic's own terms (Settlement.hpp): an escrow's outcome, and the
// outcome of a settlement or void.
using EscrowOutcome = EscrowResult;
using CloseOutcome = SettlementResult;

// The wallet side of matches, over the store.
class WalletService {
 public:
  virtual ~WalletService() = default;
  virtual void Escrow(const std::string& matchId, std::int64_t bet, const std::array<std::string, 2>& seats,
                      int rakePercent, std::function<void(EscrowOutcome)> done) = 0;
  // winner empty: a tie.
  virtual void Settle(const std::string& matchId, const std::string& winner, std::function<void(CloseOutcome)> done) = 0;
  virtual void Void(const std::string& matchId, std::function<void(CloseOutcome)> done) = 0;
  // The robot accounts, made at start.
  virtual const std::vector<RobotIdentity>& Robots() const = 0;
};

// The lobby and its referees, behind the session layer. A player comes to it as the match logic
// knows them (MatchPlayer), made from the signed-in account and its socket.
class MatchDesk {
 public:
  virtual ~MatchDesk() = default;
  virtual void BetAccepted(const std::string& userId, std::int64_t bet) = 0;
  // Each returns false when the request was not valid at that moment (counted as refused).
  virtual bool WaitForRoom(const MatchPlayer& player, const nlohmann::ordered_json& data) = 0;
  virtual bool Move(const std::string& userId, const nlohmann::ordered_json& data) = 0;
  virtual bool Leave(const std::string& userId) = 0;
  virtual void Disconnected(const std::string& userId) = 0;
  // Private tables ("FT", "FJ", "FC") and rematches ("RM"): false when not valid now (the desk
  // has sent the answer that says why). A desk without them refuses them all.
  virtual bool OpenTable(const MatchPlayer& /*player*/, const nlohmann::ordered_json& /*data*/) { return false; }
  virtual bool JoinTable(const MatchPlayer& /*player*/, const nlohmann::ordered_json& /*data*/) { return false; }
  virtual bool CancelTable(const std::string& /*userId*/) { return false; }
  virtual bool Rematch(const std::string& /*userId*/) { return false; }
  // The user left the result screen ("HOME").
  virtual void Home(const std::string& /*userId*/) {}
  // The user signed in: back into a match whose seat was kept for them.
  virtual void SignedIn(const std::string& /*userId*/) {}
  // Waiting for an opponent or playing: a second "WR" now is a repeat, not a refusal to answer.
  virtual bool Engaged(const std::string& /*userId*/) const { return false; }
  virtual void SetOpen(bool open) = 0;
  virtual void VoidAll() = 0;
  virtual std::size_t QueueLength(std::int64_t bet) const = 0;
  virtual std::size_t RunningMatches() const = 0;
  virtual nlohmann::ordered_json Matches() const = 0;
  // Counters since start for the metrics page, by metric name ("matches_started", ...).
  virtual std::vector<std::pair<std::string, std::uint64_t>> Counters() const = 0;
};

// Checks a social sign-in's access token with the provider.
class SocialVerifier {
 public:
  virtual ~SocialVerifier() = default;
  virtual void Verify(const std::string& socialId, const std::string& accessToken, std::function<void(bool)> done) = 0;
};

}  // namespace server
