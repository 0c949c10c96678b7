/*
 * Exercises StoreWorker, which takes ownership of the store, runs posted jobs on its own thread
 * and hands each completion to an io_context or to a function. The tests run the io_context
 * themselves, so completions execute on the test's thread, which plays the game thread. Accounts
 * are created before the worker, because store_ is null once moved into it.
 */
#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <thread>

#include "StoreFixture.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/StoreWorker.hpp"

namespace server::test {
namespace {

// Runs the io_context until `count` completions have arrived, with a deadline.
bool RunCompletions(boost::asio::io_context& io, const int& arrived, int count) {
  // Without the guard the io_context would stop as soon as it had no handler queued, even though a
  // job is still running on the worker.
  auto guard = boost::asio::make_work_guard(io);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (arrived < count && std::chrono::steady_clock::now() < deadline) {
    io.run_one_until(deadline);
  }
  return arrived >= count;
}

using StoreWorkerTest = StoreFixture;

TEST_F(StoreWorkerTest, JobsRunOnTheWorkerInOrderAndCompleteOnTheGameThread) {
  boost::asio::io_context io;
  const std::thread::id game = std::this_thread::get_id();
  const AccountId ann = Guest("dev-ann").id;
  StoreWorker worker(std::move(store_), io);

  std::vector<std::int64_t> balances;
  int arrived = 0;
  bool jobsOffGameThread = true;
  for (int i = 1; i <= 3; ++i) {
    // The job captures i by value because it may run after the loop has moved on.
    worker.Post<GrantResult>(
        [&, i](Store& store) {
          jobsOffGameThread = jobsOffGameThread && std::this_thread::get_id() != game;
          return store.Grant(ann, i, "step", "");
        },
        [&](GrantResult result) {
          EXPECT_EQ(std::this_thread::get_id(), game);
          balances.push_back(result.coins);
          ++arrived;
        });
  }
  // Completions wait for the game thread: none has run yet.
  EXPECT_EQ(arrived, 0);
  ASSERT_TRUE(RunCompletions(io, arrived, 3));
  EXPECT_TRUE(jobsOffGameThread);
  // Running balances prove the order: 5000 + 1, then + 2, then + 3. Another order would give other
  // intermediate sums.
  EXPECT_EQ(balances, (std::vector<std::int64_t>{5001, 5003, 5006}));
  // Call returns the job's result directly, with nobody running the io_context.
  EXPECT_EQ(worker.Call<std::int64_t>([&](Store& store) { return store.FindUser(ann)->coins; }), 5006);
}

TEST_F(StoreWorkerTest, AFailingJobCompletesAsFailedAndIsLogged) {
  boost::asio::io_context io;
  StoreWorker worker(std::move(store_), io);
  std::vector<std::string> log;
  worker.SetLog([&](std::string_view line) { log.emplace_back(line); });

  int arrived = 0;
  // Starts as Ok so that Failed can only have come from the completion.
  EscrowStatus status = EscrowStatus::Ok;
  worker.Post<EscrowReceipt>([](Store&) -> EscrowReceipt { throw StoreError("disk I/O error"); },
                            [&](EscrowReceipt result) {
                              status = result.status;
                              ++arrived;
                            });
  ASSERT_TRUE(RunCompletions(io, arrived, 1));
  EXPECT_EQ(status, EscrowStatus::Failed);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("disk I/O error"), std::string::npos);
  // Unlike Post, Call passes the job's exception on to its caller.
  EXPECT_THROW(worker.Call<int>([](Store&) -> int { throw StoreError("gone"); }), StoreError);
}

TEST_F(StoreWorkerTest, DestroyingTheWorkerFinishesPostedJobs) {
  const AccountId ann = Guest("dev-ann").id;
  std::vector<std::function<void()>> completions;
  std::mutex mutex;
  {
    // Completions are only collected here, never run, so the grants must reach the database
    // without them.
    StoreWorker worker(std::move(store_), [&](std::function<void()> completion) {
      std::lock_guard lock(mutex);
      completions.push_back(std::move(completion));
    });
    for (int i = 0; i < 20; ++i) {
      worker.Post<GrantResult>([&](Store& store) { return store.Grant(ann, 1, "step", ""); }, [](GrantResult) {});
    }
  }
  EXPECT_EQ(completions.size(), 20u);
  // The worker's destruction closed the store it owned, so the balance is read through a new one:
  // 5000 + 20 grants of 1.
  Reopen();
  EXPECT_EQ(Coins(ann), 5020);
}

}  // namespace
}  // namespace server::test
