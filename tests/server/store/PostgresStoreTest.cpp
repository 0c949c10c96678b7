// What only a shared PostgreSQL database shows: several servers (here two stores, one connection
// each, on two threads) working on the same accounts at once, the versioned schema, and the
// database going away and coming back under the store worker.

#include <gtest/gtest.h>

#include <barrier>
#include <future>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <thread>

#include "StoreFixture.hpp"
#include "server/store/PostgresDb.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/StoreWorker.hpp"

namespace server::test {
namespace {

class PostgresStoreTest : public StoreFixture {
 protected:
  PostgresStoreTest() : StoreFixture(Backend::Postgres) {}

  // Runs `work(node, i)` for i in [0, rounds) on two stores at once, both starting each round
  // together so their transactions collide.
  template <class Work>
  void OnTwoServers(int rounds, Work work) {
    std::unique_ptr<Store> nodes[2] = {Open(), Open()};
    std::barrier together(2);
    auto run = [&](int node) {
      for (int i = 0; i < rounds; ++i) {
        together.arrive_and_wait();
        try {
          work(*nodes[node], node, i);
        } catch (const std::exception& e) {
          ADD_FAILURE() << "server " << node << ", round " << i << ": " << e.what();
        }
      }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
  }
};

TEST_F(PostgresStoreTest, TwoServersChargingOneAccountNeverLoseAnUpdateNorGoBelowZero) {
  const User ann = Guest("dev-ann");
  // 2 x 150 charges of 20 ask for 6000 of Ann's 5000: exactly 250 go through, whichever server
  // makes them, and she ends at 0, never below.
  constexpr int kRounds = 150;
  std::atomic<int> charged{0};
  std::atomic<int> refused{0};
  std::atomic<int> other{0};
  OnTwoServers(kRounds, [&](Store& store, int node, int i) {
    const std::string reference = "n" + std::to_string(node) + "-" + std::to_string(i);
    const GrantResult result = store.Grant(ann.id, -20, "charge", reference);
    if (result.status == GrantStatus::Ok) {
      ++charged;
    } else if (result.status == GrantStatus::WouldGoNegative) {
      ++refused;
    } else {
      ++other;
    }
  });
  EXPECT_EQ(charged.load(), 250);
  EXPECT_EQ(refused.load(), 2 * kRounds - 250);
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(Coins(ann.id), 0);
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM ledger WHERE reason = 'admin' AND user_id = " + std::to_string(ann.id)), 250);
  ExpectLedgerSound();
}

TEST_F(PostgresStoreTest, TwoServersPayingAndChargingAtOnceKeepEveryChange) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  // One server moves bets of Ann and Bob into pots and settles them, the other pays both of
  // them grants meanwhile: no change is lost on either account.
  std::atomic<std::int64_t> paid{0};
  std::atomic<int> failures{0};
  OnTwoServers(60, [&](Store& store, int node, int i) {
    const std::string id = "m" + std::to_string(i);
    if (node == 0) {
      if (store.Escrow(MatchStake{id, 100, {ann.id, bob.id}, 10}).status != EscrowStatus::Ok ||
          store.Settle(MatchSettlement{id, i % 2 == 0 ? ann.id : bob.id}).status != CloseStatus::Ok) {
        ++failures;
      }
    } else {
      for (AccountId who : {ann.id, bob.id}) {
        if (store.Grant(who, 7, "gift", id).status == GrantStatus::Ok) {
          paid += 7;
        } else {
          ++failures;
        }
      }
    }
  });
  EXPECT_EQ(failures.load(), 0);
  // 30 wins each at +80 net (the pot of 200 less a rake of 20, less the own bet), 30 losses at -100.
  const std::int64_t each = 5000 + 30 * 80 - 30 * 100 + 60 * 7;
  EXPECT_EQ(Coins(ann.id), each);
  EXPECT_EQ(Coins(bob.id), each);
  EXPECT_EQ(paid.load(), 2 * 60 * 7);
  ExpectLedgerSound();
}

TEST_F(PostgresStoreTest, ADuplicateFromTwoServersAtOnceIsRefusedOnce) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  constexpr int kRounds = 40;
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_EQ(store_->Escrow(MatchStake{"m" + std::to_string(i), 10, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  }
  // Each round both servers make the same grant and settle the same match: one does it, the
  // other is told it was done.
  std::atomic<int> grants{0}, duplicates{0}, settled{0}, closed{0}, other{0};
  OnTwoServers(kRounds, [&](Store& store, int, int i) {
    const std::string id = "m" + std::to_string(i);
    switch (store.Grant(ann.id, 1, "retried grant", "ref-" + std::to_string(i)).status) {
      case GrantStatus::Ok: ++grants; break;
      case GrantStatus::Duplicate: ++duplicates; break;
      default: ++other;
    }
    switch (store.Settle(MatchSettlement{id, ann.id}).status) {
      case CloseStatus::Ok: ++settled; break;
      case CloseStatus::AlreadyClosed: ++closed; break;
      default: ++other;
    }
  });
  EXPECT_EQ(grants.load(), kRounds);
  EXPECT_EQ(duplicates.load(), kRounds);
  EXPECT_EQ(settled.load(), kRounds);
  EXPECT_EQ(closed.load(), kRounds);
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(Coins(ann.id), 5000 + kRounds * (1 + 18 - 10));
  EXPECT_EQ(Coins(bob.id), 5000 - kRounds * 10);
  // The same new match escrowed by both at once: one takes the bets, the other is told it exists.
  std::atomic<int> escrowed{0}, exists{0};
  OnTwoServers(kRounds, [&](Store& store, int, int i) {
    switch (store.Escrow(MatchStake{"new-" + std::to_string(i), 10, {ann.id, bob.id}, 10}).status) {
      case EscrowStatus::Ok: ++escrowed; break;
      case EscrowStatus::MatchExists: ++exists; break;
      default: ++other;
    }
  });
  EXPECT_EQ(escrowed.load(), kRounds);
  EXPECT_EQ(exists.load(), kRounds);
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(Coins(bob.id), 5000 - 2 * kRounds * 10);
  ExpectLedgerSound();
}

TEST_F(PostgresStoreTest, TwoServersCreditingVideosAtOnceKeepTheWindowsLimit) {
  // Both servers credit events of their own against the same five slots of each user: five are
  // paid per user in all. Both would read the slots left before either writes: only a store that
  // makes the second wait for the first (a row lock, or a serializable transaction) keeps the count.
  constexpr int kUsers = 20;
  constexpr int kTries = 6;  // per server and user
  std::vector<User> users;
  for (int u = 0; u < kUsers; ++u) users.push_back(Guest("dev-" + std::to_string(u)));
  std::atomic<int> credited{0}, noSlot{0}, other{0};
  OnTwoServers(kUsers * kTries, [&](Store& store, int node, int i) {
    const AccountId user = users[static_cast<std::size_t>(i / kTries)].id;
    switch (store.CreditVideo(user, "ev-" + std::to_string(node) + "-" + std::to_string(i)).status) {
      case VideoCreditStatus::Credited: ++credited; break;
      case VideoCreditStatus::NoSlot: ++noSlot; break;
      default: ++other;
    }
  });
  EXPECT_EQ(credited.load(), kUsers * 5);
  EXPECT_EQ(noSlot.load(), kUsers * (2 * kTries - 5));
  EXPECT_EQ(other.load(), 0);
  for (const User& user : users) {
    EXPECT_EQ(Coins(user.id), 5000 + 5 * 50) << user.id;
  }
  ExpectLedgerSound();
}

TEST_F(PostgresStoreTest, TwoServersSigningInTheSameNewGuestMakeOneAccount) {
  std::atomic<AccountId> ids[2] = {0, 0};
  OnTwoServers(20, [&](Store& store, int node, int i) {
    const SignInResult result = store.SignIn(SignInForm{"Guest", "dev-" + std::to_string(i), "Ann", "3"});
    EXPECT_EQ(result.status, SignInStatus::Ok);
    if (i == 19) ids[node] = result.user.id;
  });
  EXPECT_EQ(ids[0].load(), ids[1].load());
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM users WHERE kind = 0"), 20);
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM ledger WHERE reason = 'start'"), 21) << "20 guests and the house";
  ExpectLedgerSound();
}

TEST_F(PostgresStoreTest, ASignInThatLostTheRaceForANewAccountRunsAgainAndIsCountedBySqlState) {
  EXPECT_EQ(store_->Retries().uniqueViolations, 0u);
  // Another server is making the same new guest, its transaction not yet committed.
  pg::Db other(Url(), PostgresLimits{});
  pg::Transaction making(other);
  other.Exec("INSERT INTO users(login_type, login_key, kind, name, picture, coins, created_at) "
             "VALUES ('Guest', 'dev-race', 0, 'Bob', '3', 0, 0)");
  std::future<SignInResult> signIn = std::async(std::launch::async, [&] {
    return store_->SignIn(SignInForm{"Guest", "dev-race", "Ann", "3"});
  });
  // Ours found no such account and now waits on the other's new row.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (RawInt("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                "datname = current_database()") < 1 &&
         std::chrono::steady_clock::now() < deadline) {
  }
  making.Commit();
  const SignInResult result = signIn.get();
  EXPECT_EQ(result.status, SignInStatus::Ok);
  EXPECT_FALSE(result.created) << "run again, it found the other's account";
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM users WHERE login_key = 'dev-race'"), 1);
  const StoreRetries retries = store_->Retries();
  EXPECT_EQ(retries.uniqueViolations, 1u);
  EXPECT_EQ(retries.deadlocks + retries.serialization + retries.exhausted, 0u);
}

TEST_F(PostgresStoreTest, TheSchemaIsVersionedMigratedOnceAndANewerOneIsRefused) {
  EXPECT_EQ(RawInt("SELECT MAX(version) FROM schema_version"), PostgresStore::SchemaVersion());
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM schema_version"), PostgresStore::SchemaVersion()) << "one row per step";
  const User ann = Guest("dev-ann");
  Reopen();
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM schema_version"), PostgresStore::SchemaVersion());
  EXPECT_EQ(Coins(ann.id), 5000);
  // Two servers starting at once on an empty database: one migrates, both open, one house.
  Wipe();
  std::unique_ptr<Store> stores[2];
  std::barrier together(2);
  std::thread other([&] {
    together.arrive_and_wait();
    stores[1] = Open();
  });
  together.arrive_and_wait();
  stores[0] = Open();
  other.join();
  ASSERT_TRUE(stores[0] && stores[1]);
  EXPECT_EQ(stores[0]->House().id, stores[1]->House().id);
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM users WHERE kind = 2"), 1);
  stores[0].reset();
  stores[1].reset();
  RawInt("INSERT INTO schema_version(version, applied_at) VALUES (99, 0)");
  EXPECT_THROW(Open(), StoreError);
}

TEST_F(PostgresStoreTest, AnUnusableUrlIsAStoreErrorThatNamesNoPassword) {
  store_.reset();
  // A port nothing listens on (the connect fails at once), and URLs libpq cannot parse, whose
  // messages quote the faulty part or the whole URL.
  const std::pair<std::string, std::string> cases[] = {
      {"postgresql://postgres:very-secret@127.0.0.1:1/" + database_, "very-secret"},
      {"postgresql://postgres:bad%zzsecret@127.0.0.1:1/db", "zzsecret"},
      {"postgresql://postgres@127.0.0.1:1/db?password=bad%zzparam", "zzparam"},
      {"postgresql://postgres:in-ipv6@[::1:1/db", "in-ipv6"},
      {"host=127.0.0.1 port=x password=conninfo-pw", "conninfo-pw"},
  };
  for (const auto& [url, secret] : cases) {
    try {
      PostgresStore::Open(url, Settings());
      ADD_FAILURE() << "opened " << secret;
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
    }
  }
}

// The database stopping while the server runs: every job fails (logged once), and once it is
// back the same store reconnects by itself, after its pause between tries, and nothing is lost.
TEST_F(PostgresStoreTest, TheDatabaseDownIsAnOutageLoggedOnceAndTheStoreReconnects) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  store_.reset();
  auto clock = std::make_shared<std::atomic<std::chrono::steady_clock::rep>>(0);
  PostgresLimits limits;
  limits.reconnectPause = std::chrono::seconds(2);
  limits.clock = [clock] { return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(clock->load())); };
  boost::asio::io_context io;
  auto worker = std::make_unique<StoreWorker>(PostgresStore::Open(Url(), Settings(), limits), io);
  std::vector<std::string> log;
  worker->SetLog([&](std::string_view line) { log.emplace_back(line); });
  auto run = [&]<class R>(std::function<R(Store&)> job) {
    std::optional<R> result;
    worker->Post<R>(std::move(job), [&](R value) { result = std::move(value); });
    io.restart();
    auto guard = boost::asio::make_work_guard(io);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!result && std::chrono::steady_clock::now() < deadline) io.run_one_until(deadline);
    EXPECT_TRUE(result.has_value()) << "no completion";
    return result.value_or(R{});
  };
  ASSERT_EQ(run(std::function<EscrowReceipt(Store&)>(
                    [&](Store& s) { return s.Escrow(MatchStake{"won", 100, {ann.id, bob.id}, 10}); }))
                .status,
            EscrowStatus::Ok);

  sos::test::PostgresInstance& server = sos::test::SharedPostgres();
  server.Stop();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(run(std::function<CloseResult(Store&)>([&](Store& s) { return s.Settle(MatchSettlement{"won", ann.id}); }))
                  .status,
              CloseStatus::Failed);
    EXPECT_EQ(run(std::function<BonusClaim(Store&)>([&](Store& s) { return s.ClaimBonus(ann.id); })).status,
              ClaimStatus::Failed);
  }
  EXPECT_FALSE(worker->Available());
  ASSERT_EQ(log.size(), 1u) << "one line for the whole outage";
  EXPECT_NE(log[0].find("store unavailable"), std::string::npos) << log[0];

  server.Start();
  // Within the pause after the last failed try the store does not try again: refused at once.
  EXPECT_EQ(run(std::function<CloseResult(Store&)>([&](Store& s) { return s.Settle(MatchSettlement{"won", ann.id}); }))
                .status,
            CloseStatus::Failed);
  *clock += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(2)).count();
  EXPECT_EQ(run(std::function<CloseResult(Store&)>([&](Store& s) { return s.Settle(MatchSettlement{"won", ann.id}); }))
                .status,
            CloseStatus::Ok);
  EXPECT_TRUE(worker->Available());
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("store working again after 11 failed job(s)"), std::string::npos) << log[1];
  EXPECT_EQ(run(std::function<CloseResult(Store&)>([&](Store& s) { return s.Settle(MatchSettlement{"won", ann.id}); }))
                .status,
            CloseStatus::AlreadyClosed);
  worker.reset();
  Reopen();
  EXPECT_EQ(Coins(ann.id), 5000 - 100 + 180);
  ExpectLedgerSound();
}

}  // namespace
}  // namespace server::test
