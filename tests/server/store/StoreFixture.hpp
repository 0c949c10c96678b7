#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "server/store/SqliteStore.hpp"
#include "support/TempDir.hpp"

namespace server::test {

// A fresh database file in its own temporary folder, a settable clock, and shortcuts for the
// accounts most tests need. The store can be closed and opened again on the same file.
class StoreFixture : public ::testing::Test {
 protected:
  // 2026-03-02 10:00:00 UTC: a Monday well inside a server day.
  static constexpr std::int64_t kStart = 1772445600;

  void SetUp() override {
    temp_.emplace("sos-store");
    folder_ = temp_->Path();
    now_ = std::make_shared<std::int64_t>(kStart);
    Reopen();
  }

  void TearDown() override {
    store_.reset();
    temp_.reset();
  }

  StoreSettings Settings() const {
    StoreSettings settings = settings_;
    auto now = now_;
    settings.clock = [now] { return std::chrono::sys_seconds(std::chrono::seconds(*now)); };
    return settings;
  }

  void Reopen() {
    store_.reset();
    store_ = SqliteStore::Open(File(), Settings());
  }

  std::filesystem::path File() const { return folder_ / "store.db"; }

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

  // Runs SQL on the file behind the store's back (to tamper, or to read raw rows).
  std::int64_t RawInt(const std::string& sql) {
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

  void ExpectLedgerSound() {
    const LedgerCheck check = store_->CheckLedger();
    EXPECT_TRUE(check.ok) << "mismatches " << check.mismatches.size() << ", negative " << check.negativeBalances
                          << ", unbalanced matches " << check.unbalancedMatches.size();
  }

  StoreSettings settings_;
  std::shared_ptr<std::int64_t> now_;
  std::optional<sos::test::TempDir> temp_;
  std::filesystem::path folder_;
  std::unique_ptr<SqliteStore> store_;
};

}  // namespace server::test
