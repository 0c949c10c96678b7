/*
 * In-memory replacements for the account service and the match desk, with which the server can be
 * tested without a database or a referee. FakeAccounts changes its maps during the call and posts
 * the answer to the io_context, so a callback runs later, when a test drives that context.
 * FakeDesk answers directly and writes what it was told into calls, in order of arrival. Neither
 * locks its state, so both count on being used from the thread that runs the game.
 */
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include "server/core/Services.hpp"

namespace server::test {

// Accounts in memory, answering later on the io_context like the store worker does. A login key
// becomes user id "1", "2", ... in order of first sign-in.
class FakeAccounts final : public AccountService {
 public:
  using Json = nlohmann::ordered_json;
  explicit FakeAccounts(boost::asio::io_context& io) : io_(io) {}

  // The callback never runs inside the service call, so callers meet the same order of events as
  // with a real store. Callers name T themselves because a bare std::nullopt or a plain value
  // would not deduce to the optional type.
  template <class T>
  void Later(std::function<void(T)> done, T value) {
    boost::asio::post(io_, [done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); });
  }

  void SignIn(const SignInDetails& form, std::function<void(std::optional<SignedIn>)> done) override {
    // Recorded before any decision, so tests see refused forms too.
    signIns.push_back(form);
    // An unknown login that may not create an account gets a result with newAccountRefused set,
    // not an empty optional, and no id is used up.
    if (!form.mayCreate && !ids.count(form.loginType + "/" + form.loginKey)) {
      SignedIn refused;
      refused.newAccountRefused = true;
      return Later<std::optional<SignedIn>>(std::move(done), refused);
    }
    // emplace keeps an existing entry, so a returning login gets its old id and created is false.
    // The new id is computed before the insertion: with one user stored, the next becomes "2".
    auto [it, created] = ids.emplace(form.loginType + "/" + form.loginKey, std::to_string(ids.size() + 1));
    const std::string id = it->second;
    // Opens a new account with 5000 and leaves the balance of a returning one as it is.
    coins.emplace(id, 5000);
    // The balance is copied now. If the answer is held, later changes to coins do not show in it.
    SignedIn result{Account{id, form.loginType, form.name, form.picture, coins[id]}, created,
                    Json{{"UserId", id}, {"coins", coins[id]}}, false};
    if (holdSignIns) {
      heldSignIns.push_back([this, done = std::move(done), result] { Later<std::optional<SignedIn>>(done, result); });
      return;
    }
    Later<std::optional<SignedIn>>(std::move(done), result);
  }
  // Answers the sign-ins held so far.
  void ReleaseSignIns() {
    // The list is emptied before the answers go out. They are posted through Later, so they still
    // arrive on a later turn of the io_context.
    auto held = std::move(heldSignIns);
    heldSignIns.clear();
    for (auto& answer : held) answer();
  }
  void Balance(const std::string& userId, std::function<void(std::optional<std::int64_t>)> done) override {
    auto it = coins.find(userId);
    // An unknown user gives an empty optional, not a balance of 0.
    Later<std::optional<std::int64_t>>(std::move(done), it == coins.end() ? std::nullopt : std::optional(it->second));
  }
  void Leaderboard(const std::string& userId, std::function<void(std::optional<Json>)> done) override {
    Later<std::optional<Json>>(std::move(done), Json{{"top10", Json::array()}, {"rank", userId}});
  }
  void Profile(const std::string& id, std::function<void(std::optional<Json>)> done) override {
    const bool known = coins.count(id) > 0;
    Later<std::optional<Json>>(std::move(done), known ? std::optional(Json{{"userInfo", {{"_id", id}}}}) : std::nullopt);
  }
  void Video(const std::string&, std::function<void(std::optional<Json>)> done) override {
    Later<std::optional<Json>>(std::move(done), Json{{"video", {{"videocnt", 5}, {"vcoins", 50}, {"nextvideo", 0}}}});
  }
  void ClaimBonus(const std::string& userId, std::function<void(std::optional<BonusPaid>)> done) override {
    // insert reports whether the user is new to the set. There is no calendar here: a user is paid
    // 100 once for the life of the fake, and later claims return the unchanged balance.
    const bool first = claimed.insert(userId).second;
    if (first) coins[userId] += 100;
    Later<std::optional<BonusPaid>>(std::move(done), BonusPaid{first, coins[userId]});
  }
  void AdCallback(const std::string& user, const std::string& event, const std::string& sig,
                  std::function<void(AdCallbackAnswer)> done) override {
    Later<AdCallbackAnswer>(std::move(done), Pay(user, event, sig));
  }
  // Decides and pays at once; AdCallback delays just the answer.
  AdCallbackAnswer Pay(const std::string& user, const std::string& event, const std::string& sig) {
    AdCallbackAnswer answer;
    // Checked before the event is stored, so a forged call does not use up an event that a genuine
    // one may still claim.
    if (sig != "good") {
      answer.status = 403;
      answer.body = "bad signature";
      return answer;
    }
    answer.status = 200;
    answer.body = "ok";
    // The event id alone is the key. A replay still gets 200 and "ok", but credited is false and
    // the 50 coins are not paid again.
    answer.credited = paidEvents.insert(event).second;
    answer.userId = user;
    if (answer.credited) coins[user] += 50;
    answer.coins = coins[user];
    answer.video = Json{{"video", {{"videocnt", 4}, {"vcoins", 50}, {"nextvideo", 0}}}};
    return answer;
  }
  void Grant(const std::string& userId, std::int64_t amount, const std::string&, const std::string&,
             std::function<void(Json)> done) override {
    // operator[] creates a missing user with 0 coins, so a grant to an unknown id succeeds here.
    coins[userId] += amount;
    Later<Json>(std::move(done), Json{{"ok", true}, {"coins", coins[userId]}});
  }
  void ShowUser(const std::string& userId, std::function<void(Json)> done) override {
    Later<Json>(std::move(done), Json{{"ok", coins.count(userId) > 0}});
  }
  void CheckLedger(std::function<void(Json)> done) override { Later<Json>(std::move(done), Json{{"ok", true}}); }
  std::size_t QueueLength() const override { return 0; }

  std::map<std::string, std::string> ids;
  std::map<std::string, std::int64_t> coins;
  std::set<std::string> claimed;
  std::set<std::string> paidEvents;
  std::vector<SignInDetails> signIns;
  bool holdSignIns = false;  // sign-ins wait for ReleaseSignIns()
  std::vector<std::function<void()>> heldSignIns;

 private:
  boost::asio::io_context& io_;
};

// A match desk that takes everything and remembers it.
class FakeDesk final : public MatchDesk {
 public:
  void BetAccepted(const std::string& userId, std::int64_t bet) override { calls.push_back("bet " + userId + " " + std::to_string(bet)); }
  bool WaitForRoom(const MatchPlayer& player, const nlohmann::ordered_json&) override {
    // Noted even when the wait is then refused.
    calls.push_back("wait " + player.id);
    return !refuseWaits;
  }
  bool Move(const std::string& userId, const nlohmann::ordered_json& data) override {
    // What careless desk code does with a peer's value: reads it as the type it expected.
    if (throwOnMove) (void)data.at("cellIndex").get<int>();
    // Reached when nothing was thrown above, so a move that made the desk throw leaves no entry.
    calls.push_back("move " + userId);
    return true;
  }
  bool Leave(const std::string& userId) override {
    calls.push_back("leave " + userId);
    return true;
  }
  void Disconnected(const std::string& userId) override { calls.push_back("gone " + userId); }
  // Tests fill this set by hand; BetAccepted and WaitForRoom do not touch it.
  bool Engaged(const std::string& userId) const override { return engaged.count(userId) > 0; }
  void SetOpen(bool open) override { calls.push_back(open ? "open" : "closed"); }
  void VoidAll() override { calls.push_back("void all"); }
  std::size_t QueueLength(std::int64_t) const override { return 0; }
  std::size_t RunningMatches() const override { return 0; }
  nlohmann::ordered_json Matches() const override { return nlohmann::ordered_json::array(); }
  // A fixed value, which the metrics tests look for on the rendered page.
  std::vector<std::pair<std::string, std::uint64_t>> Counters() const override { return {{"matches_started", 3}}; }

  std::vector<std::string> calls;
  bool refuseWaits = false;           // every "WR" is refused
  std::set<std::string> engaged;      // users already waiting or playing
  bool throwOnMove = false;
};

}  // namespace server::test
