/*
 * Turns requests about accounts, rewards and matches into store jobs, and shapes the results into
 * JSON or outcome structs for the caller's `done`. Account ids arrive as text and are parsed
 * before use. Leaderboard, balance and profile reads go through the cache, while the other
 * requests go straight to the worker. Completions that learn of a new balance pass it to the cache
 * before calling `done`, so a read started from there does not get the older answer. The robots
 * are set up synchronously in the constructor, and their ids later tell robot seats from players.
 */
#include "server/wiring/StoreServices.hpp"

#include "server/services/AdCallback.hpp"
#include "server/services/Payloads.hpp"
#include "server/store/Store.hpp"
#include "server/store/StoreWorker.hpp"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// The robots' faces: names a player might pick, and avatars of the client's own set.
const RobotSeed kRobotSeeds[] = {
    {"robot-1", "Maya", "4"},   {"robot-2", "Leo", "11"},    {"robot-3", "Aarav", "7"},
    {"robot-4", "Sofia", "19"}, {"robot-5", "Kenji", "23"},  {"robot-6", "Amara", "2"},
    {"robot-7", "Lucas", "15"}, {"robot-8", "Zoe", "28"},    {"robot-9", "Omar", "9"},
    {"robot-10", "Ines", "30"},
};

// The switch has no default, so a compiler can warn when a new status lacks a text. Failed leaves
// the switch and shares the last return.
const char* GrantStatusName(GrantStatus status) {
  switch (status) {
    case GrantStatus::Ok: return "ok";
    case GrantStatus::Duplicate: return "duplicate reference";
    case GrantStatus::UnknownUser: return "unknown user";
    case GrantStatus::WouldGoNegative: return "the balance would go below zero";
    case GrantStatus::TooLarge: return "the balance would pass the largest allowed";
    case GrantStatus::BadRequest: return "bad request (amount must not be 0, note must not be empty)";
    case GrantStatus::Failed: break;
  }
  return "the store failed";
}

}  // namespace

// Call hands back the job's result directly, so the robots are known once construction ends.
StoreServices::StoreServices(StoreWorker& worker, std::string adSecret)
    : worker_(worker), cache_(std::make_unique<AccountCache>(worker)), adSecret_(std::move(adSecret)) {
  for (const RobotSeed& seed : kRobotSeeds) {
    const std::optional<User> robot = worker_.Call<std::optional<User>>([seed](Store& store) { return store.EnsureRobot(seed); });
    // A robot whose account could not be had is skipped, so robots_ may be shorter than the seed
    // list.
    if (!robot) continue;
    robots_.push_back(RobotIdentity{AccountIdText(robot->id), robot->name, robot->picture, robot->coins});
    // Kept as text, because Escrow and Outcome look seats up by their text ids.
    robotIds_.insert(robots_.back().userId);
  }
}

// Uses Call rather than Post: the store has finished with the matches before the list is returned.
std::vector<std::string> StoreServices::VoidLeftoverMatches() {
  return worker_.Call<std::vector<std::string>>([](Store& store) { return store.VoidRunningMatches(); });
}

std::size_t StoreServices::QueueLength() const { return worker_.QueueLength(); }

bool StoreServices::StoreAvailable() const { return worker_.Available(); }

StoreFigures StoreServices::StoreCounters() const {
  StoreFigures figures;
  figures.jobs = worker_.JobsRun();
  figures.readsRefused = worker_.ReadsRefused();
  figures.readsShared = cache_->Shared();
  const StoreRetries retries = worker_.Retries();
  // The keys are PostgreSQL SQLSTATE codes: deadlock detected, serialization failure and unique
  // violation. Exhausted retries are counted apart, whatever the code.
  figures.retries = {{"40P01", retries.deadlocks}, {"40001", retries.serialization}, {"23505", retries.uniqueViolations}};
  figures.retriesExhausted = retries.exhausted;
  return figures;
}

// For balances changed outside the calls below. Text that is not an account id is ignored.
void StoreServices::BalanceChanged(const std::string& userId, std::int64_t coins) {
  if (const auto id = ParseAccountId(userId)) cache_->Wrote(*id, coins);
}

// Completions capture this function instead of the services object, so one that lands after the
// cache is gone does nothing here.
std::function<void(AccountId, std::optional<std::int64_t>)> StoreServices::Refresh() const {
  return [weak = cache_->Handle()](AccountId id, std::optional<std::int64_t> coins) {
    if (auto cache = weak.lock(); cache && *cache) (*cache)->Wrote(id, coins);
  };
}

// `done` gets one of three answers: a SignedIn with only newAccountRefused set, nothing when the
// sign-in failed in another way, or the full account.
void StoreServices::SignIn(const SignInDetails& details, std::function<void(std::optional<SignedIn>)> done) {
  // Copied into a form of its own, since the job runs after this call has returned and `details`
  // may be gone.
  SignInForm form{details.loginType, details.loginKey, details.name, details.picture};
  worker_.Post<SignInResult>([form, mayCreate = details.mayCreate](Store& store) { return store.SignIn(form, mayCreate); },
                             [done = std::move(done), refresh = Refresh()](SignInResult result) {
                               if (result.status == SignInStatus::NewAccountRefused) {
                                 SignedIn refused;
                                 refused.newAccountRefused = true;
                                 return done(std::move(refused));
                               }
                               if (result.status != SignInStatus::Ok) return done(std::nullopt);
                               // Drops what the cache held on this account, which may even be an
                               // answer that it did not exist.
                               refresh(result.user.id, result.user.coins);
                               SignedIn signedIn;
                               signedIn.account = Account{AccountIdText(result.user.id), result.user.loginType,
                                                          result.user.name, result.user.picture, result.user.coins};
                               signedIn.created = result.created;
                               signedIn.record = UserRecordPayload(result);
                               done(std::move(signedIn));
                             });
}

// A malformed id, an unknown account and a failed read all give an empty answer, so the caller
// cannot tell them apart.
void StoreServices::Balance(const std::string& userId, std::function<void(std::optional<std::int64_t>)> done) {
  const auto id = ParseAccountId(userId);
  // Posted rather than called here, so `done` does not run inside this call for a bad id either.
  if (!id) return worker_.DeliverLater([done = std::move(done)] { done(std::nullopt); });
  cache_->FindUser(*id, [done = std::move(done)](const AccountCache::Found& found) {
    done(found.user ? std::optional<std::int64_t>(found.user->coins) : std::nullopt);
  });
}

void StoreServices::Leaderboard(const std::string& userId, std::function<void(std::optional<Json>)> done) {
  const auto id = ParseAccountId(userId);
  if (!id) return worker_.DeliverLater([done = std::move(done)] { done(std::nullopt); });
  cache_->Leaderboard(*id, [done = std::move(done)](const LeaderboardPage& board) {
    // A failed read becomes an empty optional, which keeps it distinct from a board that has no
    // rows.
    done(board.ok ? std::optional<Json>(LeaderboardPayload(board)) : std::nullopt);
  });
}

void StoreServices::Profile(const std::string& idText, std::function<void(std::optional<Json>)> done) {
  const auto id = ParseAccountId(idText);
  if (!id) return worker_.DeliverLater([done = std::move(done)] { done(std::nullopt); });
  cache_->FindUser(*id, [done = std::move(done)](const AccountCache::Found& found) {
    // The house account is answered just like an unknown one, so its figures do not leave through
    // a profile.
    if (!found.user || found.user->isHouse) return done(std::nullopt);
    done(ProfilePayload(*found.user));
  });
}

void StoreServices::Video(const std::string& userId, std::function<void(std::optional<Json>)> done) {
  const auto id = ParseAccountId(userId);
  // This read bypasses the cache. A malformed id still takes its turn in the queue and comes back
  // empty, which keeps the answer asynchronous without a separate path.
  worker_.PostRead<std::optional<VideoState>>([id](Store& store) { return id ? store.Video(*id) : std::nullopt; },
                                          [done = std::move(done)](std::optional<VideoState> video) {
                                            done(video ? std::optional<Json>(VideoPayload(*video)) : std::nullopt);
                                          });
}

void StoreServices::ClaimBonus(const std::string& userId, std::function<void(std::optional<BonusPaid>)> done) {
  const auto id = ParseAccountId(userId);
  worker_.Post<BonusClaim>([id](Store& store) { return id ? store.ClaimBonus(*id) : BonusClaim{}; },
                           [done = std::move(done), refresh = Refresh(), id](BonusClaim claim) {
                             // A malformed id yields a default BonusClaim, and this branch
                             // dereferences `id`, so the default status must never be Ok.
                             if (claim.status == ClaimStatus::Ok) {
                               refresh(*id, claim.coins);
                               return done(BonusPaid{true, claim.coins});
                             }
                             // The bonus was taken before: the balance is still reported, with
                             // false, and the cache is left as it is.
                             if (claim.status == ClaimStatus::AlreadyClaimed) return done(BonusPaid{false, claim.coins});
                             done(std::nullopt);
                           });
}

// The signature check and the id are both settled before any store job is posted. Only a callback
// that passes both reaches CreditVideo.
void StoreServices::AdCallback(const std::string& user, const std::string& event, const std::string& sig,
                               std::function<void(AdCallbackAnswer)> done) {
  AdCallbackAnswer refused;
  const AdCallbackCheck check = CheckAdCallback(adSecret_, user, event, sig);
  const auto id = ParseAccountId(user);
  if (check != AdCallbackCheck::Good || !id) {
    // A callback that checks out but names an unparsable user gets 400; otherwise the failed check
    // picks the status. The body follows the status, so 403 alone reads "bad signature".
    refused.status = static_cast<unsigned>(check == AdCallbackCheck::Good ? 400 : AdCallbackHttpStatus(check));
    refused.body = refused.status == 403 ? "bad signature" : "bad request";
    // Answered through the worker too, so that `done` never runs inside this call.
    worker_.DeliverLater([done = std::move(done), refused] { done(refused); });
    return;
  }
  worker_.Post<VideoCredit>([id = *id, event](Store& store) { return store.CreditVideo(id, event); },
                            [done = std::move(done), user, refresh = Refresh(), id = *id](VideoCredit credit) {
                              // Other results leave the cached account in place, as only Credited
                              // reports a payment.
                              if (credit.status == VideoCreditStatus::Credited) refresh(id, credit.coins);
                              AdCallbackAnswer answer;
                              answer.status = static_cast<unsigned>(AdCallbackHttpStatus(credit.status));
                              // The text follows from the HTTP status, so the two cannot disagree;
                              // a status other than 200, 409 or 400 reads "unavailable".
                              answer.body = answer.status == 200   ? "ok"
                                            : answer.status == 409 ? "no video slot left"
                                            : answer.status == 400 ? "bad request"
                                                                   : "unavailable";
                              // Taken from the store's status and not from the HTTP code: this is
                              // the field that tells whether this call paid the video.
                              answer.credited = credit.status == VideoCreditStatus::Credited;
                              answer.userId = user;
                              answer.coins = credit.coins;
                              answer.video = VideoPayload(credit.video);
                              done(std::move(answer));
                            });
}

// The amount is signed, so a correction can also take coins away. The answer always has "ok" and
// "status", while "coins" and "reference" appear only on success.
void StoreServices::Grant(const std::string& userId, std::int64_t amount, const std::string& note,
                          const std::string& reference, std::function<void(Json)> done) {
  const auto id = ParseAccountId(userId);
  worker_.Post<GrantResult>(
      [id, amount, note, reference](Store& store) {
        // Answered without asking the store. As the status is then not Ok, the completion can
        // dereference `id` in its Ok branch.
        if (!id) return GrantResult{GrantStatus::UnknownUser, 0, {}};
        return store.Grant(*id, amount, note, reference);
      },
      [done = std::move(done), refresh = Refresh(), id](GrantResult result) {
        Json out{{"ok", result.status == GrantStatus::Ok}, {"status", GrantStatusName(result.status)}};
        if (result.status == GrantStatus::Ok) {
          // The top rows may change too: the cache compares the new balance with the last row it
          // knows.
          refresh(*id, result.coins);
          out["coins"] = result.coins;
          out["reference"] = result.reference;
        }
        done(std::move(out));
      });
}

// Reads the store directly, so an operator sees the stored account and not a cached answer, which
// may be up to two seconds old by default.
void StoreServices::ShowUser(const std::string& userId, std::function<void(Json)> done) {
  const auto id = ParseAccountId(userId);
  using Found = std::pair<std::optional<User>, std::vector<LedgerEntry>>;
  worker_.Post<Found>(
      [id](Store& store) {
        if (!id) return Found{};
        Found found{store.FindUser(*id), {}};
        // The ledger is read only for an account that exists, and limited to 20 rows.
        if (found.first) found.second = store.RecentLedger(*id, 20);
        return found;
      },
      [done = std::move(done)](Found found) {
        const std::optional<User>& user = found.first;
        // A malformed id and an account that is not there end in the same answer.
        if (!user) return done(Json{{"ok", false}, {"error", "unknown user"}});
        // Made an array explicitly: a default Json is null, and an account with no rows would then
        // show null instead of an empty list.
        Json ledger = Json::array();
        for (const LedgerEntry& row : found.second) {
          ledger.push_back({{"delta", row.delta}, {"reason", row.reason}, {"reference", row.reference},
                            {"note", row.note}, {"at", row.at}});
        }
        done(Json{{"ok", true},
                  {"user",
                   {{"id", AccountIdText(user->id)},
                    {"loginType", user->loginType},
                    {"name", user->name},
                    {"picture", user->picture},
                    {"coins", user->coins},
                    {"wins", user->wins},
                    {"losses", user->losses},
                    {"ties", user->ties},
                    {"robot", user->isRobot},
                    {"house", user->isHouse}}},
                  {"recentLedger", std::move(ledger)}});
      });
}

// "ok" is the store's own verdict, passed on as it is and not worked out again from the lists
// beside it.
void StoreServices::CheckLedger(std::function<void(Json)> done) {
  worker_.Post<LedgerCheck>([](Store& store) { return store.CheckLedger(); },
                            [done = std::move(done)](LedgerCheck check) {
                              Json mismatches = Json::array();
                              for (const LedgerMismatch& m : check.mismatches) {
                                mismatches.push_back({{"user", AccountIdText(m.user)}, {"balance", m.balance}, {"ledgerSum", m.ledgerSum}});
                              }
                              done(Json{{"ok", check.ok},
                                        {"accounts", check.accounts},
                                        {"rows", check.rows},
                                        {"heldInMatches", check.heldInMatches},
                                        {"mismatches", std::move(mismatches)},
                                        {"negativeBalances", check.negativeBalances},
                                        {"unbalancedMatches", check.unbalancedMatches}});
                            });
}

// Moves both bets or none. The completion works on copies of the seats and robot flags, so it
// needs nothing from this object.
void StoreServices::Escrow(const std::string& matchId, std::int64_t bet, const std::array<std::string, 2>& seats,
                           int rakePercent, std::function<void(EscrowOutcome)> done) {
  const auto first = ParseAccountId(seats[0]);
  const auto second = ParseAccountId(seats[1]);
  // The 0 for an unparsable id is only a filler: `valid` is then false and the store is not asked.
  // The default receipt has status Failed, which ends as "escrow refused".
  MatchStake stake{matchId, bet, {first.value_or(0), second.value_or(0)}, rakePercent};
  const bool robot[2] = {robotIds_.count(seats[0]) > 0, robotIds_.count(seats[1]) > 0};
  worker_.Post<EscrowReceipt>(
      [stake, valid = first && second](Store& store) { return valid ? store.Escrow(stake) : EscrowReceipt{}; },
      [done = std::move(done), seats, robot0 = robot[0], robot1 = robot[1], refresh = Refresh()](EscrowReceipt result) {
        // Both seats are refreshed, a robot's included, although its own balance did not move.
        if (result.status == EscrowStatus::Ok) {
          for (const SeatBalance& seat : result.balances) refresh(seat.user, seat.coins);
        }
        EscrowOutcome outcome;
        outcome.ok = result.status == EscrowStatus::Ok;
        // A default receipt gives 0 for both, so the balances mean something only when ok is true.
        outcome.balances = {result.balances[0].coins, result.balances[1].coins};
        // The seat is -1 unless the store named one, hence the range check before it is used as an
        // index.
        if (result.status == EscrowStatus::CannotPay && result.seat >= 0 && result.seat < 2) {
          // The house pays a robot's bet, so a robot seat that cannot pay means the house is
          // short. If seat 1 is a robot and the receipt names seat 1, houseShort is set and
          // shortOf stays empty; if it names a player in seat 0, shortOf gets that player's id.
          const bool isRobot = result.seat == 0 ? robot0 : robot1;
          if (isRobot) {
            outcome.houseShort = true;
          } else {
            outcome.shortOf.push_back(seats[static_cast<std::size_t>(result.seat)]);
          }
        }
        if (!outcome.ok) {
          // houseShort is tested first, because its status is CannotPay as well and the second
          // test would hide it.
          outcome.reason = outcome.houseShort                               ? "the house cannot cover the robot's bet"
                           : result.status == EscrowStatus::CannotPay ? "cannot pay the bet"
                                                                      : "escrow refused";
        }
        done(std::move(outcome));
      });
}

namespace {

// Shared by Settle and Void. AlreadyClosed counts as success, so a retry is ok, but it carries no
// balances because nothing moved this time.
CloseOutcome Outcome(const CloseResult& result, const std::set<std::string>& robots) {
  CloseOutcome outcome;
  outcome.ok = result.status == CloseStatus::Ok || result.status == CloseStatus::AlreadyClosed;
  // Tells a store failure from a refusal: an unknown match or a wrong winner leaves this false.
  outcome.storeFailed = result.status == CloseStatus::Failed;
  outcome.winCoins = result.winCoins;
  if (result.status == CloseStatus::Ok) {
    for (const SeatBalance& seat : result.balances) {
      const std::string id = AccountIdText(seat.user);
      // Only players' balances are passed on. A robot is left out if either the store's flag or
      // the id set marks it, and id 0 is a seat that was not filled in.
      if (seat.user != 0 && !seat.isRobot && !robots.count(id)) outcome.balances.emplace_back(id, seat.coins);
    }
  }
  if (!outcome.ok) {
    outcome.reason = outcome.storeFailed ? "the store is unavailable" : "the store refused to close the match";
  }
  return outcome;
}

// Unlike Outcome, this takes robots too, since their cached balances also go stale.
void Refreshed(const CloseResult& result, const std::function<void(AccountId, std::optional<std::int64_t>)>& refresh) {
  if (result.status != CloseStatus::Ok) return;
  for (const SeatBalance& seat : result.balances) {
    // Id 0 is an unfilled seat, and in the cache it is the key of the top rows, so it must not be
    // reported as a written account.
    if (seat.user != 0) refresh(seat.user, seat.coins);
  }
}

}  // namespace

void StoreServices::Settle(const std::string& matchId, const std::string& winner, std::function<void(CloseOutcome)> done) {
  MatchSettlement settlement{matchId, std::nullopt};
  // An empty winner means a tie. Text that does not parse becomes 0 instead of staying empty, so a
  // bad id cannot be settled as a tie.
  if (!winner.empty()) settlement.winner = ParseAccountId(winner).value_or(0);
  // The robot ids are copied into the completion, which may run after this object is gone.
  worker_.Post<CloseResult>([settlement](Store& store) { return store.Settle(settlement); },
                            [done = std::move(done), robots = robotIds_, refresh = Refresh()](CloseResult result) {
                              Refreshed(result, refresh);
                              done(Outcome(result, robots));
                            });
}

// Ends a match with no winner. It shares its completion steps with Settle: the cache is refreshed
// first, then the outcome is delivered.
void StoreServices::Void(const std::string& matchId, std::function<void(CloseOutcome)> done) {
  worker_.Post<CloseResult>([matchId](Store& store) { return store.Void(matchId); },
                            [done = std::move(done), robots = robotIds_, refresh = Refresh()](CloseResult result) {
                              Refreshed(result, refresh);
                              done(Outcome(result, robots));
                            });
}

}  // namespace server
