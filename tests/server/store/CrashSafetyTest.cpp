#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "StoreFixture.hpp"

namespace server::test {
namespace {

using CrashSafetyTest = StoreFixture;

// A process escrows two matches and is killed (SIGKILL) before settling them; the store opened
// again voids both and refunds every bet.
TEST_F(CrashSafetyTest, MatchesLeftRunningByAKilledProcessAreVoidedAndRefunded) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  const User robot = Robot("r1");
  const std::int64_t house = store_->House().coins;
  ASSERT_EQ(store_->Escrow(MatchStake{"done", 100, {ann.id, bob.id}, 10}).status, EscrowStatus::Ok);
  ASSERT_EQ(store_->Settle(MatchSettlement{"done", ann.id}).status, CloseStatus::Ok);
  store_.reset();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child: its own connection, two matches begun, then killed mid-flight.
    auto store = SqliteStore::Open(File(), Settings());
    const bool ok = store->Escrow(MatchStake{"live-1", 500, {ann.id, bob.id}, 10}).status == EscrowStatus::Ok &&
                    store->Escrow(MatchStake{"live-2", 1000, {robot.id, ann.id}, 10}).status == EscrowStatus::Ok;
    if (!ok) {
      ::_exit(3);
    }
    ::raise(SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  Reopen();
  // The escrow survived the kill: both matches are there, holding their pots.
  EXPECT_EQ(store_->CheckLedger().heldInMatches, 3000);
  EXPECT_EQ(Coins(ann.id), 5080 - 500 - 1000);
  ExpectLedgerSound();

  const std::vector<std::string> voided = store_->VoidRunningMatches();
  EXPECT_EQ(voided, (std::vector<std::string>{"live-1", "live-2"}));
  EXPECT_EQ(Coins(ann.id), 5080);
  EXPECT_EQ(Coins(bob.id), 4900);
  EXPECT_EQ(store_->House().coins, house + 20);
  EXPECT_EQ(store_->CheckLedger().heldInMatches, 0);
  EXPECT_TRUE(store_->VoidRunningMatches().empty());
  // The settled match stays as it was; a void does not count as a result.
  EXPECT_EQ(store_->FindUser(ann.id)->wins, 1);
  EXPECT_EQ(store_->FindUser(ann.id)->losses, 0);
  ExpectLedgerSound();
}

}  // namespace
}  // namespace server::test
