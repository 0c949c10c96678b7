#include <gtest/gtest.h>

#include <fstream>

#include "StoreFixture.hpp"
#include "server/store/StoreError.hpp"

namespace server::test {
namespace {

using SchemaTest = StoreFixture;

TEST_F(SchemaTest, OpenCreatesTheSchemaInWalModeAndKeepsDataAcrossOpens) {
  const User ann = Guest("dev-ann");
  ASSERT_EQ(store_->Grant(ann.id, 5, "note", "").status, GrantStatus::Ok);
  Reopen();
  EXPECT_EQ(Coins(ann.id), 5005);
  EXPECT_EQ(RawInt("PRAGMA user_version"), SqliteStore::SchemaVersion());
  // WAL mode is stored in the database file, so a plain connection still reads "wal" after the
  // store has closed.
  store_.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(SchemaTest, AnImageOpensAsAnIndependentCopyInMemory) {
  const User ann = Guest("dev-ann");
  auto& file = static_cast<SqliteStore&>(*store_);
  const std::vector<unsigned char> image = file.Image();
  auto copy = SqliteStore::OpenImage(image, Settings());
  EXPECT_EQ(copy->FindUser(ann.id)->coins, 5000);
  EXPECT_EQ(copy->Grant(ann.id, 50, "copy only", "").coins, 5050);
  EXPECT_EQ(SqliteStore::OpenImage(image, Settings())->FindUser(ann.id)->coins, 5000) << "each copy starts anew";
  EXPECT_EQ(Coins(ann.id), 5000) << "the file is untouched";
  EXPECT_TRUE(copy->CheckLedger().ok);
}

TEST_F(SchemaTest, RewindBringsEveryTableBackToTheMarkOnTheSameConnection) {
  const User ann = Guest("dev-ann");
  auto& store = static_cast<SqliteStore&>(*store_);
  store.Mark();
  const User bob = Guest("dev-bob", "Bob");
  ASSERT_EQ(store.Escrow(MatchStake{"m1", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  ASSERT_EQ(store.ClaimBonus(ann.id).status, ClaimStatus::Ok);
  for (int round = 0; round < 2; ++round) {
    store.Rewind();
    EXPECT_FALSE(store.FindUser(bob.id).has_value());
    EXPECT_EQ(Coins(ann.id), 5000);
    EXPECT_EQ(store.ClaimBonus(ann.id).status, ClaimStatus::Ok) << "the bonus row went too";
    EXPECT_EQ(Guest("dev-carl", "Carl").id, bob.id) << "ids are handed out as after the mark";
    EXPECT_EQ(store.Void("m1").status, CloseStatus::UnknownMatch);
    EXPECT_TRUE(store.CheckLedger().ok);
  }
}

TEST_F(SchemaTest, ANewerSchemaIsRefused) {
  store_.reset();
  RawInt("PRAGMA user_version = 99");
  EXPECT_THROW(SqliteStore::Open(File(), Settings()), StoreError);
}

TEST_F(SchemaTest, AFileThatIsNotADatabaseIsRefused) {
  store_.reset();
  std::filesystem::remove(File());
  {
    std::ofstream junk(File());
    junk << "this is not a database, just some text that is long enough to fill a header............";
  }
  EXPECT_THROW(SqliteStore::Open(File(), Settings()), StoreError);
  // SQLite creates a missing file but not a missing folder.
  EXPECT_THROW(SqliteStore::Open(folder_ / "missing" / "store.db", Settings()), StoreError);
}

}  // namespace
}  // namespace server::test
