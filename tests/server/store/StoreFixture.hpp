#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "server/store/PostgresStore.hpp"
#include "server/store/SqliteStore.hpp"
#include "support/PostgresInstance.hpp"

namespace server::test {

// The databases a store runs on. Tests of the store contract run on each (TEST_P over
// StoreContract); the PostgreSQL ones share this executable's private server, a fresh database
// each.
enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A fresh database (a file in its own temporary folder, or a new PostgreSQL database), a settable
// clock, and shortcuts for the accounts most tests need. The store can be closed and opened again
// on the same database.
class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() = default;
  explicit StoreFixture(Backend backend) : backend_(backend) {}

  // 2026-03-02 10:00:00 UTC: a Monday well inside a server day.
  static constexpr std::int64_t kStart = 1772445600;

  void SetUp() override {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parametrised test's name ends in "/Backend": one folder, not a folder in a folder.
    std::string name = info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = std::filesystem::temp_directory_path() /
              ("sos-store-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    now_ = std::make_shared<std::int64_t>(kStart);
    if (backend_ == Backend::Postgres) {
      database_ = sos::test::SharedPostgres().CreateDatabase();
    }
    Reopen();
  }

  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(folder_);
  }

  StoreSettings Settings() const {
    StoreSettings settings = settings_;
    auto now = now_;
    settings.clock = [now] { return std::chrono::sys_seconds(std::chrono::seconds(*now)); };
    return settings;
  }

  void Reopen() {
    store_.reset();
    store_ = Open();
  }

  std::unique_ptr<Store> Open() const { return Open(Settings()); }

  // Another server on the same database, as node `node`.
  std::unique_ptr<Store> OpenAs(const std::string& node) const {
    StoreSettings settings = Settings();
    settings.node = node;
    return Open(std::move(settings));
  }

  std::unique_ptr<Store> Open(StoreSettings settings) const {
    if (backend_ == Backend::Postgres) {
      return PostgresStore::Open(Url(), std::move(settings));
    }
    return SqliteStore::Open(File(), std::move(settings));
  }

  // Closes the store and starts over on an empty database.
  void Wipe() {
    store_.reset();
    if (backend_ == Backend::Postgres) {
      database_ = sos::test::SharedPostgres().CreateDatabase();
    } else {
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
    }
  }

  std::filesystem::path File() const { return folder_ / "store.db"; }
  std::string Url() const { return sos::test::SharedPostgres().Url(database_); }

  void Advance(std::chrono::seconds by) { *now_ += by.count(); }
  void SetTime(std::int64_t unixSeconds) { *now_ = unixSeconds; }

  User Guest(const std::string& device, const std::string& name = "Ann", const std::string& pp = "3") {
    const SignInResult result = store_->SignIn(SignInForm{"Guest", device, name, pp});
    EXPECT_EQ(result.status, SignInStatus::Ok) << device;
    return result.user;
  }

  User Robot(const std::string& key) {
    auto robot = store_->EnsureRobot(RobotSeed{key, "Robo " + key, "7"});
    EXPECT_TRUE(robot.has_value());
    return robot.value_or(User{});
  }

  std::int64_t Coins(AccountId id) { return store_->FindUser(id).value_or(User{}).coins; }

  // Runs SQL on the database behind the store's back (to tamper, or to read raw rows): the first
  // column of the first row, -1 without rows.
  std::int64_t RawInt(const std::string& sql) {
    if (backend_ == Backend::Postgres) {
      return sos::test::SharedPostgres().QueryInt(database_, sql);
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::int64_t value = -1;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      value = sqlite3_column_int64(stmt, 0);
    } else {
      EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
  }

  // True when the database refuses the statement.
  bool RawRefused(const std::string& sql) {
    if (backend_ == Backend::Postgres) {
      try {
        sos::test::SharedPostgres().QueryInt(database_, sql);
      } catch (const std::runtime_error&) {
        return true;
      }
      return false;
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    const bool refused = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK;
    sqlite3_close(db);
    return refused;
  }

  void ExpectLedgerSound() {
    const LedgerCheck check = store_->CheckLedger();
    EXPECT_TRUE(check.ok) << "mismatches " << check.mismatches.size() << ", negative " << check.negativeBalances
                          << ", unbalanced matches " << check.unbalancedMatches.size();
  }

  Backend backend_ = Backend::Sqlite;
  StoreSettings settings_;
  std::shared_ptr<std::int64_t> now_;
  std::filesystem::path folder_;
  std::string database_;  // PostgreSQL only
  std::unique_ptr<Store> store_;
};

// The store contract: what every store does alike, run on each backend. A suite derives from it
// and is instantiated with SOS_STORE_CONTRACT.
class StoreContract : public StoreFixture, public ::testing::WithParamInterface<Backend> {
 protected:
  StoreContract() : StoreFixture(GetParam()) {}
};

#define SOS_STORE_CONTRACT(suite) \
  INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName)

}  // namespace server::test
