// The store failing for a while (a read-only file, a full disk): every job in the outage completes
// as Failed, the log says so once when it begins and once when it ends, and the money is whole
// afterwards: a match escrowed before the outage settles once the store is back, and one left
// running is voided and refunded at the next start.

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "FaultyStore.hpp"
#include "StoreFixture.hpp"
#include "server/store/StoreWorker.hpp"

namespace server::test {
namespace {

class StoreOutageTest : public StoreFixture {
 protected:
  // Posts one job and runs the io_context until its completion arrives (with a deadline).
  template <class R>
  R Run(StoreWorker& worker, std::function<R(Store&)> job) {
    std::optional<R> result;
    worker.Post<R>(std::move(job), [&](R value) { result = std::move(value); });
    io_.restart();  // the last run may have left it stopped
    auto guard = boost::asio::make_work_guard(io_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!result && std::chrono::steady_clock::now() < deadline) io_.run_one_until(deadline);
    EXPECT_TRUE(result.has_value()) << "no completion";
    return result.value_or(R{});
  }

  boost::asio::io_context io_;
  std::shared_ptr<std::atomic<bool>> down_ = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(StoreOutageTest, JobsFailDuringAnOutageWhichIsLoggedOnceAndNothingIsLost) {
  const User ann = Guest("dev-ann");
  const User bob = Guest("dev-bob");
  auto worker = std::make_unique<StoreWorker>(std::make_unique<FaultyStore>(std::move(store_), down_), io_);
  std::vector<std::string> log;
  worker->SetLog([&](std::string_view line) { log.emplace_back(line); });

  ASSERT_EQ(Run<EscrowReceipt>(*worker, [&](Store& s) { return s.Escrow(MatchStake{"won", 100, {ann.id, bob.id}, 10}); })
                .status,
            EscrowStatus::Ok);
  ASSERT_EQ(Run<EscrowReceipt>(*worker, [&](Store& s) { return s.Escrow(MatchStake{"cut", 500, {ann.id, bob.id}, 10}); })
                .status,
            EscrowStatus::Ok);
  EXPECT_TRUE(worker->Available());
  EXPECT_TRUE(log.empty());

  *down_ = true;
  // Everything that needs the store is refused, many times over.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Run<SignInResult>(*worker, [](Store& s) { return s.SignIn(SignInForm{"Guest", "dev-new", "New", "1"}); })
                  .status,
              SignInStatus::Failed);
    EXPECT_EQ(Run<CloseResult>(*worker, [](Store& s) { return s.Settle(MatchSettlement{"won", std::nullopt}); }).status,
              CloseStatus::Failed);
    EXPECT_EQ(Run<BonusClaim>(*worker, [&](Store& s) { return s.ClaimBonus(ann.id); }).status, ClaimStatus::Failed);
  }
  EXPECT_FALSE(worker->Available());
  ASSERT_EQ(log.size(), 1u) << "one line for the whole outage";
  EXPECT_NE(log[0].find("store unavailable: database or disk is full"), std::string::npos) << log[0];

  *down_ = false;
  const CloseResult won = Run<CloseResult>(*worker, [&](Store& s) { return s.Settle(MatchSettlement{"won", ann.id}); });
  EXPECT_EQ(won.status, CloseStatus::Ok);
  EXPECT_TRUE(worker->Available());
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("store working again after 60 failed job(s)"), std::string::npos) << log[1];
  EXPECT_EQ(Run<CloseResult>(*worker, [&](Store& s) { return s.Settle(MatchSettlement{"won", ann.id}); }).status,
            CloseStatus::AlreadyClosed)
      << "a retried settlement never pays twice";
  EXPECT_TRUE(Run<LedgerCheck>(*worker, [](Store& s) { return s.CheckLedger(); }).ok);

  // A second outage is reported again, and the server stops in it: the match still running is
  // voided and refunded when the store opens again.
  *down_ = true;
  EXPECT_EQ(Run<CloseResult>(*worker, [](Store& s) { return s.Void("cut"); }).status, CloseStatus::Failed);
  EXPECT_EQ(log.size(), 3u);
  worker.reset();
  Reopen();
  EXPECT_EQ(store_->VoidRunningMatches(), std::vector<std::string>{"cut"});
  EXPECT_EQ(Coins(ann.id), 5000 - 100 + 180);
  EXPECT_EQ(Coins(bob.id), 5000 - 100);
  EXPECT_EQ(store_->CheckLedger().heldInMatches, 0);
  ExpectLedgerSound();
}

}  // namespace
}  // namespace server::test
