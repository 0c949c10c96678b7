/*
 * Each request first looks for a fresh entry and, on a miss, joins the waiters for its key; only
 * the caller handed a ticket posts a store read, and that read's completion lands the answer for
 * all of them. Board pages are kept in two pieces, the top rows under kTop and each user's own
 * line under their id, and are put together when answering. Wrote() forgets the pieces a write
 * made stale.
 */
#include "server/wiring/AccountCache.hpp"

#include <algorithm>

#include "server/store/StoreWorker.hpp"

namespace server {
namespace {

// Wrote() takes a board with fewer rows than this as having room for anyone.
constexpr std::size_t kBoardRows = 10;

// Everything but the rows, ok included, comes from `own`.
LeaderboardPage Compose(const LeaderboardPage& top, const LeaderboardPage& own) {
  LeaderboardPage page = own;
  page.top = top.top;
  return page;
}

}  // namespace

AccountCache::AccountCache(StoreWorker& worker)
    : worker_(worker),
      now_([] { return Clock::now(); }),
      boards_(settings_.maxAccounts),
      users_(settings_.maxAccounts),
      self_(std::make_shared<AccountCache*>(this)) {}

// settings_ is assigned first because both rebuilt caches take their size from it. All kept
// answers are dropped.
void AccountCache::Configure(AccountCacheSettings settings) {
  settings_ = settings;
  boards_ = SharedReads<AccountId, LeaderboardPage>(settings_.maxAccounts);
  users_ = SharedReads<AccountId, Found>(settings_.maxAccounts);
}

// The two pieces age separately. With the default settings, 1500 ms after a read the user's line
// is still fresh but the top rows are not, so only the rows are read again.
void AccountCache::Leaderboard(AccountId user, std::function<void(const LeaderboardPage&)> done) {
  const Clock::time_point now = now_();
  const LeaderboardPage* top = boards_.Fresh(kTop, now, settings_.boardInterval);
  const LeaderboardPage* own = boards_.Fresh(user, now, settings_.accountLifetime);
  if (top && own) {
    ++shared_;
    worker_.PostAnswer<LeaderboardPage>(Compose(*top, *own), [done = std::move(done)](LeaderboardPage page) { done(page); });
    return;
  }
  if (!own) return ReadBoard(user, std::move(done));
  // The user's own line is recent; only the top rows are read again (once, for every asker).
  ReadBoard(kTop, [own = *own, done = std::move(done)](const LeaderboardPage& rows) {
    // `own` is a copy, since the kept entry may be gone when the rows arrive.
    done(rows.ok ? Compose(rows, own) : LeaderboardPage{});
  });
}

void AccountCache::ReadBoard(AccountId user, std::function<void(const LeaderboardPage&)> done) {
  const auto ticket = boards_.Join(user, std::move(done));
  if (!ticket) {
    ++shared_;
    return;
  }
  // The top rows come with every page: kept unless a write forgot them meanwhile.
  const std::uint64_t topGeneration = boards_.Generation(kTop);
  std::weak_ptr<AccountCache*> weak = self_;
  worker_.PostRead<LeaderboardPage>([user](Store& store) { return store.GetLeaderboard(user); },
                                    [weak, user, ticket = *ticket, topGeneration](LeaderboardPage page) {
                                      auto self = weak.lock();
                                      if (!self || !*self) return;
                                      AccountCache& me = **self;
                                      const Clock::time_point now = me.now_();
                                      // A failed page goes to the waiters but is not kept, so the
                                      // next request reads again.
                                      if (!page.ok) return me.boards_.Land(user, ticket, page, nullptr, now);
                                      if (user == kTop) return me.boards_.Land(user, ticket, page, &page, now);
                                      me.boards_.Keep(kTop, topGeneration, page, now);
                                      // A user's own entry keeps only its own line: the rows are shared.
                                      LeaderboardPage line = page;
                                      line.top.clear();
                                      me.boards_.Land(user, ticket, page, &line, now);
                                    });
}

void AccountCache::FindUser(AccountId id, std::function<void(const Found&)> done) {
  const Clock::time_point now = now_();
  if (const Found* found = users_.Fresh(id, now, settings_.accountLifetime)) {
    ++shared_;
    worker_.PostAnswer<Found>(*found, [done = std::move(done)](Found answer) { done(answer); });
    return;
  }
  const auto ticket = users_.Join(id, std::move(done));
  if (!ticket) {
    ++shared_;
    return;
  }
  std::weak_ptr<AccountCache*> weak = self_;
  // ok is true even when no such account exists, so that answer is kept as well.
  worker_.PostRead<Found>([id](Store& store) { return Found{true, store.FindUser(id)}; },
                          [weak, id, ticket = *ticket](Found found) {
                            auto self = weak.lock();
                            if (!self || !*self) return;
                            AccountCache& me = **self;
                            me.users_.Land(id, ticket, found, found.ok ? &found : nullptr, me.now_());
                          });
}

void AccountCache::Wrote(AccountId id, std::optional<std::int64_t> coins) {
  boards_.Forget(id);
  users_.Forget(id);
  const LeaderboardPage* top = boards_.Last(kTop);
  if (!top) return;
  // A listed account forces a new read whatever its balance, as its row may move or drop out.
  const bool listed = std::any_of(top->top.begin(), top->top.end(), [id](const BoardEntry& row) { return row.id == id; });
  // Level with the last row may rank above it (the earlier account first): read again too.
  const bool mayEnter = !coins || top->top.size() < kBoardRows || *coins >= top->top.back().coins;
  // With ten rows and the last at 500 coins, an unlisted account now at 499 leaves the rows alone,
  // while 500 or an unknown balance forgets them. The size test comes before back(), which must
  // not run on an empty board.
  if (listed || mayEnter) boards_.Forget(kTop);
}

}  // namespace server
