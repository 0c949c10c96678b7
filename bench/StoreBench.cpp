// store-bench: what one sign-in, one settlement, one ledger write and one leaderboard cost on the
// server's store. By default the SQLite store, with the durability settings the server runs with
// (WAL, synchronous FULL), on a file in the system's temporary folder; with `--store postgres` the
// PostgreSQL store on a private server started for the run (initdb in a temporary folder, loopback
// TCP, the server's durable defaults: fsync on, synchronous commit, like SQLite's FULL). Figures
// only; nothing here passes or fails.
//
//   store-bench [--store sqlite|postgres] [benchmark flags]
//
// Besides the time per operation: Settlement reports p50/p99 latency in microseconds, Writes the
// ledger writes per second (one grant: a ledger row and a balance in one transaction) for one
// and for two connections writing at once.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/PostgresStore.hpp"
#include "server/store/SqliteStore.hpp"
#include "support/PostgresInstance.hpp"

namespace {

using server::EscrowStatus;
using server::MatchSettlement;
using server::MatchStake;
using server::SignInForm;
using server::Store;
using server::StoreSettings;

bool gPostgres = false;

sos::test::PostgresInstance& Postgres() {
  static sos::test::PostgresInstance instance(sos::test::PostgresInstance::Durability::kFull);
  return instance;
}

// A fresh database of the chosen kind; every Open() is one more connection to it.
class TempStore {
 public:
  explicit TempStore(const std::string& name) {
    if (gPostgres) {
      database_ = Postgres().CreateDatabase();
    } else {
      folder_ = std::filesystem::temp_directory_path() / ("sos-store-bench-" + name + "-" + std::to_string(::getpid()));
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
    }
    store_ = Open();
  }
  ~TempStore() {
    store_.reset();
    if (!gPostgres) std::filesystem::remove_all(folder_);
  }
  Store& Main() { return *store_; }
  std::unique_ptr<Store> Open() const {
    if (gPostgres) return server::PostgresStore::Open(Postgres().Url(database_), StoreSettings{});
    return server::SqliteStore::Open(folder_ / "store.db", StoreSettings{});
  }
  void Close() { store_.reset(); }
  void Reopen() { store_ = Open(); }

  // `count` people with scattered balances, written straight into the database.
  void FillPeople(std::int64_t count) {
    if (gPostgres) {
      Postgres().QueryInt(database_,
                          "INSERT INTO users(login_type, login_key, kind, name, picture, coins, created_at) "
                          "SELECT 'Guest', 'device-' || i, 0, 'P', '1', (i * 7919) % 100000, 0 "
                          "FROM generate_series(0, " + std::to_string(count - 1) + ") AS i");
      // What autovacuum would have done by now: the counts read the index alone.
      Postgres().QueryInt(database_, "VACUUM ANALYZE users");
      return;
    }
    sqlite3* db = nullptr;
    sqlite3_open((folder_ / "store.db").c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO users(login_type, login_key, kind, name, picture, coins, created_at) "
                       "VALUES ('Guest', ?1, 0, 'P', '1', ?2, 0)",
                       -1, &insert, nullptr);
    for (std::int64_t i = 0; i < count; ++i) {
      const std::string key = "device-" + std::to_string(i);
      sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 2, (i * 7919) % 100000);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

 private:
  std::filesystem::path folder_;
  std::string database_;
  std::unique_ptr<Store> store_;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

// A returning guest: find the account, apply name and picture, read bonus and video counters.
void SignInReturning(benchmark::State& state) {
  TempStore temp("signin");
  temp.Main().SignIn(SignInForm{"Guest", "device-1", "Ann", "3"});
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.Main().SignIn(SignInForm{"Guest", "device-1", "Ann", "3"}));
  }
}
BENCHMARK(SignInReturning)->Unit(benchmark::kMicrosecond);

// A new guest: the account and its start grant.
void SignInNew(benchmark::State& state) {
  TempStore temp("signup");
  std::int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.Main().SignIn(SignInForm{"Guest", "device-" + std::to_string(++n), "Ann", "3"}));
  }
}
BENCHMARK(SignInNew)->Unit(benchmark::kMicrosecond);

// One settlement of a won match (escrow done outside the timing), with its latency percentiles.
void Settlement(benchmark::State& state) {
  TempStore temp("settle");
  const auto ann = temp.Main().SignIn(SignInForm{"Guest", "device-a", "Ann", "3"}).user.id;
  const auto bob = temp.Main().SignIn(SignInForm{"Guest", "device-b", "Bob", "4"}).user.id;
  std::int64_t n = 0;
  std::vector<double> micros;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string id = "m" + std::to_string(++n);
    if (temp.Main().Escrow(MatchStake{id, 1, {ann, bob}, 10}).status != EscrowStatus::Ok) {
      state.SkipWithError("escrow failed");
      break;
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(temp.Main().Settle(MatchSettlement{id, n % 2 ? ann : bob}));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
}
BENCHMARK(Settlement)->Unit(benchmark::kMicrosecond);

// Ledger writes: one grant each (a ledger row and a balance in one transaction). With two threads,
// two connections write at once, each on its own account.
void Writes(benchmark::State& state) {
  static std::mutex mutex;
  static std::unique_ptr<TempStore> shared;
  {
    std::lock_guard lock(mutex);
    if (!shared) {
      shared = std::make_unique<TempStore>("writes");
      shared->FillPeople(20000);
    }
  }
  std::unique_ptr<Store> store;
  server::AccountId user = 0;
  {
    std::lock_guard lock(mutex);
    store = shared->Open();
    user = store->SignIn(SignInForm{"Guest", "writer-" + std::to_string(state.thread_index()), "W", "1"}).user.id;
  }
  std::int64_t failed = 0;
  for (auto _ : state) {
    if (store->Grant(user, 1, "bench", "").status != server::GrantStatus::Ok) ++failed;
  }
  state.counters["writes_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (auto* postgres = dynamic_cast<server::PostgresStore*>(store.get())) {
    // Transactions run again after losing a race with the other connection.
    const server::StoreRetries retries = postgres->Retries();
    state.counters["retries"] = static_cast<double>(retries.deadlocks + retries.serialization + retries.uniqueViolations);
  }
  if (failed > 0) state.SkipWithError("a grant failed");
}
BENCHMARK(Writes)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(2)->UseRealTime();

// The leaderboard with the asking user's rank among range(0) people.
void LeaderboardWithRank(benchmark::State& state) {
  TempStore temp("board");
  temp.Close();
  temp.FillPeople(state.range(0));
  temp.Reopen();
  const auto me = temp.Main().SignIn(SignInForm{"Guest", "device-42", "P", "1"}).user.id;
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.Main().GetLeaderboard(me));
  }
}
BENCHMARK(LeaderboardWithRank)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // --store sqlite|postgres is ours; everything else goes to the benchmark library.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--store" && i + 1 < argc) {
      value = argv[++i];
    } else if (arg.starts_with("--store=")) {
      value = arg.substr(8);
    } else {
      rest.push_back(argv[i]);
      continue;
    }
    if (value == "postgres") {
      gPostgres = true;
    } else if (value != "sqlite") {
      std::cerr << "store-bench: --store wants sqlite or postgres\n";
      return 2;
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
  std::cout << "store: " << (gPostgres ? "PostgreSQL (private server on loopback, fsync on)" : "SQLite (WAL, synchronous FULL)")
            << std::endl;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
