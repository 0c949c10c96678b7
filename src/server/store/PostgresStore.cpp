// The PostgreSQL store: connecting and migrating, and the store's rules over its connection, each
// operation retried whole when it loses a race with another server (a deadlock, or the same new
// account or match inserted at once).
#include "server/store/PostgresStore.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "server/store/PostgresDb.hpp"
#include "server/store/PostgresMigrations.hpp"
#include "server/store/StoreCoreAccounts.hpp"
#include "server/store/StoreCoreServices.hpp"
#include "server/store/StoreCoreWallet.hpp"

namespace server {
namespace {

// The PostgreSQL side of the store's SQL.
struct PostgresSql {
  using Db = pg::Db;
  using Statement = pg::Statement;
  using Transaction = pg::Transaction;
  using ReadTransaction = pg::ReadTransaction;
  // The planner picks users_board by itself.
  static constexpr std::string_view kBoardIndex = "";
  // The rows an operation decides from are locked for its transaction: a second server doing the
  // same to the same account or match waits, then reads what the first one wrote.
  static constexpr std::string_view kForUpdate = " FOR UPDATE";
  // A number for a grant's generated reference from the ledger's id sequence: never handed out
  // twice, and read outside any transaction's snapshot, so concurrent grants do not clash on it.
  static constexpr std::string_view kNextGrantNumber = "SELECT nextval(pg_get_serial_sequence('ledger', 'id'))";
};

}  // namespace

template class StoreCore<PostgresSql>;

struct PostgresStoreParts {
  PostgresStoreParts(const std::string& url, StoreSettings settings, PostgresLimits limits)
      : db(url, std::move(limits)), core(db, std::move(settings)) {}

  // Runs one operation; again, from the start, when its transaction lost a race. Between tries
  // the store waits a random while that grows with each try, so two servers that keep colliding
  // drift apart instead of colliding again in step.
  template <class F>
  auto Run(F&& operation) -> decltype(operation()) {
    for (int attempt = 1;; ++attempt) {
      try {
        return operation();
      } catch (const pg::RetryableError& lost) {
        if (attempt >= PostgresStore::kAttempts) {
          exhausted.fetch_add(1);
          throw;
        }
        Count(lost.SqlState());
        const int ceiling = 100 << std::min(attempt, 9);  // microseconds: 200 us up to 51 ms
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, ceiling)(random)));
      }
    }
  }

  void Count(const std::string& sqlstate) {
    auto& counter = sqlstate == "40P01" ? deadlocks : sqlstate == "40001" ? serialization : uniqueViolations;
    counter.fetch_add(1);
  }

  std::minstd_rand random{std::random_device{}()};

  pg::Db db;
  StoreCore<PostgresSql> core;
  // Written on the store's thread, read by the metrics page's.
  std::atomic<std::uint64_t> deadlocks{0};
  std::atomic<std::uint64_t> serialization{0};
  std::atomic<std::uint64_t> uniqueViolations{0};
  std::atomic<std::uint64_t> exhausted{0};
};

template class SqlStore<PostgresStoreParts>;

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url, StoreSettings settings) {
  return Open(url, std::move(settings), PostgresLimits{});
}

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url, StoreSettings settings,
                                                   PostgresLimits limits) {
  auto parts = std::make_unique<PostgresStoreParts>(url, std::move(settings), std::move(limits));
  pg::Migrate(parts->db);
  parts->Run([&] {
    parts->core.EnsureHouse();
    return 0;
  });
  return std::unique_ptr<PostgresStore>(new PostgresStore(std::move(parts)));
}

PostgresStore::PostgresStore(std::unique_ptr<PostgresStoreParts> parts) : SqlStore(std::move(parts)) {}
PostgresStore::~PostgresStore() = default;

int PostgresStore::SchemaVersion() { return pg::kSchemaVersion; }

StoreRetries PostgresStore::Retries() const {
  return StoreRetries{impl_->deadlocks.load(), impl_->serialization.load(), impl_->uniqueViolations.load(),
                      impl_->exhausted.load()};
}

}  // namespace server
