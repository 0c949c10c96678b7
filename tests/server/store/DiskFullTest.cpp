// The disk filling up in the middle of a transaction: the store throws StoreError, no ledger row
// of the failed transaction is left behind, the connection works again as soon as there is room,
// and the same request then goes through exactly once.

#include <gtest/gtest.h>

#include <functional>

#include "FullDisk.hpp"
#include "StoreFixture.hpp"
#include "server/store/StoreError.hpp"

namespace server::test {
namespace {

class DiskFullTest : public StoreFixture {
 protected:
  FullDisk disk_;  // made before SetUp opens the store, so the store writes through it
};

TEST_F(DiskFullTest, ATransactionCutShortByAFullDiskLeavesNothingAndGoesThroughOnceThereIsRoom) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  std::int64_t annCoins = ann.coins;
  int cutShort = 0;

  // The disk fills after this many writes: at once, within the first pages of a commit, later.
  for (const int writes : {0, 1, 2, 3, 5, 8, 13}) {
    SCOPED_TRACE("full after " + std::to_string(writes) + " writes");
    const std::string round = std::to_string(writes);
    struct Step {
      std::string name;
      std::function<bool()> run;  // true: done
      std::int64_t annGains;
    };
    AccountId newcomer = 0;
    const std::vector<Step> steps = {
        {"sign-in of a new guest",
         [&] {
           const SignInResult r = store_->SignIn(SignInForm{"Guest", "dev-new-" + round, "Newt", "2"});
           newcomer = r.user.id;
           return r.status == SignInStatus::Ok;
         },
         0},
        {"escrow", [&] { return store_->Escrow(MatchStake{"m-" + round, 100, {ann.id, bob.id}, 10}).status == EscrowStatus::Ok; },
         -100},
        {"settlement", [&] { return store_->Settle(MatchSettlement{"m-" + round, ann.id}).status == CloseStatus::Ok; }, 180},
        {"grant", [&] { return store_->Grant(ann.id, 7, "goodwill", "g-" + round).status == GrantStatus::Ok; }, 7},
        {"daily bonus", [&] { return store_->ClaimBonus(newcomer).status == ClaimStatus::Ok; }, 0},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      disk_.FillAfter(writes);
      bool done = false;
      try {
        done = step.run();
      } catch (const StoreError&) {
        done = false;
      }
      const int refused = disk_.Refused();
      disk_.Free();
      if (writes == 0) {
        EXPECT_FALSE(done) << "nothing can be written on a full disk";
      }
      if (!done) {
        EXPECT_GT(refused, 0) << "failed for another reason than the disk";
        ++cutShort;
      }
      ExpectLedgerSound();
      if (!done) {
        ASSERT_TRUE(step.run()) << "the store works again once the disk has room";
      }
      annCoins += step.annGains;
      EXPECT_EQ(Coins(ann.id), annCoins) << "applied exactly once";
      ExpectLedgerSound();
    }
  }
  EXPECT_GT(cutShort, 10);
  EXPECT_EQ(store_->CheckLedger().heldInMatches, 0);

  // Everything written is on the file: a new connection sees the same books.
  Reopen();
  EXPECT_EQ(Coins(ann.id), annCoins);
  ExpectLedgerSound();
}

}  // namespace
}  // namespace server::test
