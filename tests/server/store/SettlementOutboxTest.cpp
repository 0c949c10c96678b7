// The settlement outbox: results announced while the store was out are on disk, each record
// whole or not at all, and the next start pays each of them exactly once before anything left
// running is voided.

#include <gtest/gtest.h>

#include <fstream>

#include "FaultyStore.hpp"
#include "StoreFixture.hpp"
#include "server/store/SettlementOutbox.hpp"

namespace server::test {
namespace {

class SettlementOutboxTest : public StoreFixture {
 protected:
  std::filesystem::path OutboxFile() const { return folder_ / "settlements.outbox"; }
  void Escrow(const std::string& matchId, const User& a, const User& b, std::int64_t bet = 100) {
    ASSERT_EQ(store_->Escrow(MatchStake{matchId, bet, {a.id, b.id}, 10}).status, EscrowStatus::Ok);
  }
  std::string Content() const {
    std::ifstream in(OutboxFile());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(SettlementOutboxTest, RecordsHeldDuringAnOutageArePaidOnceAtTheNextStartBeforeLeftoversAreVoided) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob", "Bob");
  const User cat = Guest("dev-cat", "Cat");
  Escrow("won", ann, bob);
  Escrow("tied", bob, cat);
  Escrow("cut", ann, cat);  // still running when the server died: nobody was told anything

  // The outage: the store refuses, the results go to the outbox.
  auto down = std::make_shared<std::atomic<bool>>(true);
  FaultyStore faulty(std::move(store_), down);
  EXPECT_THROW(faulty.Settle(MatchSettlement{"won", ann.id}), StoreError);
  {
    SettlementOutbox outbox(OutboxFile());
    ASSERT_TRUE(outbox.Append(MatchSettlement{"won", ann.id}));
    ASSERT_TRUE(outbox.Append(MatchSettlement{"tied", std::nullopt}));
    EXPECT_EQ(outbox.Pending(), 2u);
  }  // killed here: nothing but the file remains

  // The next start: the store may still be out, and then the file stays for the start after.
  SettlementOutbox restarted(OutboxFile());
  EXPECT_THROW(restarted.Replay(faulty), StoreError);
  EXPECT_EQ(restarted.Read().size(), 2u) << "kept whole while the store fails";
  *down = false;
  const SettlementOutbox::Replayed replayed = restarted.Replay(faulty);
  EXPECT_EQ(replayed.applied, 2u);
  EXPECT_FALSE(std::filesystem::exists(OutboxFile())) << "removed once applied";
  const std::vector<std::string> voided = faulty.VoidRunningMatches();
  EXPECT_EQ(voided, std::vector<std::string>{"cut"});

  EXPECT_EQ(faulty.FindUser(ann.id)->coins, 5000 - 100 + 180) << "the winner keeps the win she was told of";
  EXPECT_EQ(faulty.FindUser(bob.id)->coins, 5000 - 100) << "bob lost one and tied one";
  EXPECT_EQ(faulty.FindUser(cat.id)->coins, 5000);
  EXPECT_EQ(faulty.FindUser(ann.id)->wins, 1);
  EXPECT_EQ(faulty.FindUser(cat.id)->ties, 1);

  // Replayed again (a crash right after the payout, before the file went): nothing moves twice.
  SettlementOutbox again(OutboxFile());
  ASSERT_TRUE(again.Append(MatchSettlement{"won", ann.id}));
  const SettlementOutbox::Replayed twice = again.Replay(faulty);
  EXPECT_EQ(twice.applied, 0u);
  EXPECT_EQ(twice.alreadyClosed, 1u);
  EXPECT_EQ(faulty.FindUser(ann.id)->coins, 5000 - 100 + 180);
  EXPECT_TRUE(twice.voidedFirst.empty()) << "settled, not voided";

  // A win whose match was voided first (a cluster's survivors cleared up after this node) is
  // named for the operator.
  ASSERT_EQ(faulty.Escrow(MatchStake{"lost", 100, {bob.id, cat.id}, 10}).status, EscrowStatus::Ok);
  ASSERT_EQ(faulty.Void("lost").status, CloseStatus::Ok);
  SettlementOutbox late(OutboxFile());
  ASSERT_TRUE(late.Append(MatchSettlement{"lost", bob.id}));
  EXPECT_EQ(late.Replay(faulty).voidedFirst, std::vector<std::string>{AccountIdText(bob.id) + " lost"});
  store_ = nullptr;
  EXPECT_TRUE(faulty.CheckLedger().ok);
}

TEST_F(SettlementOutboxTest, ATornRecordIsSkippedAndTheNextOneStaysReadable) {
  {
    std::ofstream torn(OutboxFile(), std::ios::binary);
    torn << "settle m1 12 end\n"
         << "settle m2 13";  // cut mid-write: no newline, no closing word
  }
  SettlementOutbox outbox(OutboxFile());
  ASSERT_TRUE(outbox.Append(MatchSettlement{"m3", std::nullopt}));
  ASSERT_TRUE(outbox.Append(MatchSettlement{"m4", 7}));
  const std::vector<MatchSettlement> records = outbox.Read();
  ASSERT_EQ(records.size(), 3u) << Content();
  EXPECT_EQ(records[0].matchId, "m1");
  EXPECT_EQ(records[0].winner, std::optional<AccountId>(12));
  EXPECT_EQ(records[1].matchId, "m3");
  EXPECT_EQ(records[1].winner, std::nullopt);
  EXPECT_EQ(records[2].matchId, "m4");

  // Lines that are not whole records (a bad id, a missing word, garbage) are skipped.
  {
    std::ofstream more(OutboxFile(), std::ios::app | std::ios::binary);
    more << "settle m5 -3 end\nsettle m6 end\nhello\nsettle m7 8 end extra\n";
  }
  EXPECT_EQ(outbox.Read().size(), 3u);
}

TEST_F(SettlementOutboxTest, TheFileGoesOnceEveryRecordOfThisRunIsApplied) {
  SettlementOutbox outbox(OutboxFile());
  EXPECT_TRUE(outbox.Read().empty()) << "no file: nothing held";
  ASSERT_TRUE(outbox.Append(MatchSettlement{"a", 1}));
  ASSERT_TRUE(outbox.Append(MatchSettlement{"b", 2}));
  EXPECT_EQ((std::filesystem::status(OutboxFile()).permissions() & std::filesystem::perms::others_read),
            std::filesystem::perms::none)
      << "owner-only";
  outbox.Applied("a");
  EXPECT_TRUE(std::filesystem::exists(OutboxFile())) << "b is still pending";
  outbox.Applied("nobody");
  outbox.Applied("b");
  EXPECT_FALSE(std::filesystem::exists(OutboxFile()));
}

TEST_F(SettlementOutboxTest, AnUnwritableFolderIsReportedNotHidden) {
  SettlementOutbox outbox(folder_ / "missing" / "settlements.outbox");
  const auto refused = outbox.Append(MatchSettlement{"a", 1});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("cannot open"), std::string::npos) << refused.error();
  EXPECT_EQ(outbox.Pending(), 0u);
}

}  // namespace
}  // namespace server::test
