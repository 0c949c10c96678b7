// store-bench: what one sign-in, one settlement and one leaderboard cost on the SQLite store, with
// the durability settings the server runs with (WAL, synchronous FULL), on a file in the system's
// temporary folder. Figures only; nothing here passes or fails.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "server/store/SqliteStore.hpp"

namespace {

using server::EscrowStatus;
using server::MatchSettlement;
using server::MatchStake;
using server::SignInForm;
using server::SqliteStore;
using server::StoreSettings;

class TempStore {
 public:
  explicit TempStore(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() / ("sos-store-bench-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    store_ = SqliteStore::Open(File(), StoreSettings{});
  }
  ~TempStore() {
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  SqliteStore& Store() { return *store_; }
  std::filesystem::path File() const { return folder_ / "store.db"; }
  void Close() { store_.reset(); }
  void Open() { store_ = SqliteStore::Open(File(), StoreSettings{}); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<SqliteStore> store_;
};

// A returning guest: find the account, apply name and picture, read bonus and video counters.
void SignInReturning(benchmark::State& state) {
  TempStore temp("signin");
  temp.Store().SignIn(SignInForm{"Guest", "device-1", "Ann", "3"});
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.Store().SignIn(SignInForm{"Guest", "device-1", "Ann", "3"}));
  }
}
BENCHMARK(SignInReturning)->Unit(benchmark::kMicrosecond);

// A new guest: the account and its start grant.
void SignInNew(benchmark::State& state) {
  TempStore temp("signup");
  std::int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.Store().SignIn(SignInForm{"Guest", "device-" + std::to_string(++n), "Ann", "3"}));
  }
}
BENCHMARK(SignInNew)->Unit(benchmark::kMicrosecond);

// One settlement of a won match (escrow done outside the timing).
void Settlement(benchmark::State& state) {
  TempStore temp("settle");
  const auto ann = temp.Store().SignIn(SignInForm{"Guest", "device-a", "Ann", "3"}).user.id;
  const auto bob = temp.Store().SignIn(SignInForm{"Guest", "device-b", "Bob", "4"}).user.id;
  std::int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string id = "m" + std::to_string(++n);
    if (temp.Store().Escrow(MatchStake{id, 1, {ann, bob}, 10}).status != EscrowStatus::Ok) {
      state.SkipWithError("escrow failed");
      break;
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(temp.Store().Settle(MatchSettlement{id, n % 2 ? ann : bob}));
  }
}
BENCHMARK(Settlement)->Unit(benchmark::kMicrosecond);

// The leaderboard with the asking user's rank among range(0) people (filled directly in the file).
void LeaderboardWithRank(benchmark::State& state) {
  TempStore temp("board");
  temp.Close();
  {
    sqlite3* db = nullptr;
    sqlite3_open(temp.File().c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO users(login_type, login_key, kind, name, picture, coins, created_at) "
                       "VALUES ('Guest', ?1, 0, 'P', '1', ?2, 0)",
                       -1, &insert, nullptr);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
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
  temp.Open();
  const auto me = temp.Store().SignIn(SignInForm{"Guest", "device-42", "P", "1"}).user.id;
  for (auto _ : state) {
    benchmark::DoNotOptimize(temp.Store().GetLeaderboard(me));
  }
}
BENCHMARK(LeaderboardWithRank)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
