// Servers sharing one database, and databases of an older schema: what every store does alike.

#include <gtest/gtest.h>

#include "StoreFixture.hpp"

namespace server::test {
namespace {

class MigrationTest : public StoreContract {
 protected:
  // Turns the database back into a version 1 one: no matches.node, version 1 recorded.
  void MakeVersionOne() {
    store_.reset();
    RawInt("ALTER TABLE matches DROP COLUMN node");
    if (backend_ == Backend::Postgres) {
      RawInt("DELETE FROM schema_version WHERE version > 1");
    } else {
      RawInt("PRAGMA user_version = 1");
    }
  }
};

TEST_P(MigrationTest, AStartVoidsOnlyTheMatchesItsOwnServerLeftRunning) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  std::unique_ptr<Store> a = OpenAs("node-a");
  std::unique_ptr<Store> b = OpenAs("node-b");
  ASSERT_EQ(a->Escrow(MatchStake{"on-a", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  ASSERT_EQ(b->Escrow(MatchStake{"on-b", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  // node-b restarts: its own match is refunded, node-a's live one is left to node-a.
  b = OpenAs("node-b");
  EXPECT_EQ(b->VoidRunningMatches(), std::vector<std::string>{"on-b"});
  EXPECT_EQ(a->Settle(MatchSettlement{"on-a", ann.id}).status, CloseStatus::Ok);
  EXPECT_EQ(Coins(ann.id), 5000 - 100 + 180);
  EXPECT_EQ(Coins(bob.id), 5000 - 100);
  // A server without a node name voids the matches of servers without one, as a lone server does.
  ASSERT_EQ(store_->Escrow(MatchStake{"alone", 10, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  EXPECT_TRUE(a->VoidRunningMatches().empty());
  EXPECT_EQ(store_->VoidRunningMatches(), std::vector<std::string>{"alone"});
  ExpectLedgerSound();
}

TEST_P(MigrationTest, AVersionOneDatabaseIsMigratedKeepingItsAccountsAndMatches) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  ASSERT_EQ(store_->Escrow(MatchStake{"old", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  MakeVersionOne();
  Reopen();
  EXPECT_EQ(Coins(ann.id), 4900);
  // The match of the old schema belongs to the lone server and is voided at its start.
  EXPECT_EQ(store_->VoidRunningMatches(), std::vector<std::string>{"old"});
  EXPECT_EQ(Coins(ann.id), 5000);
  ASSERT_EQ(OpenAs("node-a")->Escrow(MatchStake{"new", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  EXPECT_EQ(RawInt("SELECT COUNT(*) FROM matches WHERE node = 'node-a'"), 1);
  ExpectLedgerSound();
}

SOS_STORE_CONTRACT(MigrationTest);

}  // namespace
}  // namespace server::test
