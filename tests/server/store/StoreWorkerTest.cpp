/*
 * Checks how a worker that has taken over a store runs the jobs posted to it and hands their
 * results back as completions. A test creates the accounts it needs through the fixture first,
 * then moves store_ into the worker; from then on store_ is null and the database is reached
 * through jobs, or after Reopen(). Completions go either to an io_context, which RunCompletions
 * drives on the test's own thread, the "game thread", or into a vector the test holds. Outcomes
 * are read from result statuses, log lines, run order and balances.
 */
#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <future>
#include <stdexcept>
#include <thread>

#include "StoreFixture.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/StoreWorker.hpp"

namespace server::test {
namespace {

// Runs the io_context until `count` completions have arrived, with a deadline.
bool RunCompletions(boost::asio::io_context& io, const int& arrived, int count) {
  io.restart();  // an earlier call ran it out of work, which stops it
  // Without the guard, an io_context with nothing queued yet would stop at once, and a completion
  // posted later by the worker would not be run.
  auto guard = boost::asio::make_work_guard(io);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // `arrived` is a reference to the caller's running total, raised by the completions themselves,
  // so it is checked again after each handler. `count` is therefore a total too, not the number of
  // new arrivals.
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
  // A plain bool is enough: the jobs write it on the worker's thread, and the test reads it only
  // after all three completions have come in.
  bool jobsOffGameThread = true;
  for (int i = 1; i <= 3; ++i) {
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
  // A guest starts with 5000 coins, so grants of 1, 2 and 3 in posting order give 5001, 5003 and
  // 5006; another order would show different steps.
  EXPECT_EQ(balances, (std::vector<std::int64_t>{5001, 5003, 5006}));
  EXPECT_EQ(worker.Call<std::int64_t>([&](Store& store) { return store.FindUser(ann)->coins; }), 5006);
}

TEST_F(StoreWorkerTest, AFailingJobCompletesAsFailedAndIsLogged) {
  boost::asio::io_context io;
  StoreWorker worker(std::move(store_), io);
  std::vector<std::string> log;
  worker.SetLog([&](std::string_view line) { log.emplace_back(line); });

  int arrived = 0;
  // Starts as Ok so that the Failed expected below can only have come from the completion.
  EscrowStatus status = EscrowStatus::Ok;
  // The return type is spelled out because a lambda that only throws would otherwise be deduced to
  // return void.
  worker.Post<EscrowReceipt>([](Store&) -> EscrowReceipt { throw StoreError("disk I/O error"); },
                            [&](EscrowReceipt result) {
                              status = result.status;
                              ++arrived;
                            });
  ASSERT_TRUE(RunCompletions(io, arrived, 1));
  EXPECT_EQ(status, EscrowStatus::Failed);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("disk I/O error"), std::string::npos);
  // Call() has a caller waiting for the value, so the exception reaches that caller instead of
  // becoming a Failed result.
  EXPECT_THROW(worker.Call<int>([](Store&) -> int { throw StoreError("gone"); }), StoreError);
}

// A fault in one job (not the store's own error) fails that job, is told every time, and leaves the
// store in service; the store's own error is an outage, told once until a job works again.
TEST_F(StoreWorkerTest, AFaultInOneJobIsToldEachTimeAndIsNoOutage) {
  boost::asio::io_context io;
  const AccountId ann = Guest("dev-ann").id;
  StoreWorker worker(std::move(store_), io);
  std::vector<std::string> log;
  worker.SetLog([&](std::string_view line) { log.emplace_back(line); });

  int arrived = 0;
  std::vector<EscrowStatus> statuses;
  // Shared by both batches of failing jobs, so `arrived` reaches 2 after the faults and 4 after
  // the store errors.
  const auto done = [&](EscrowReceipt result) {
    statuses.push_back(result.status);
    ++arrived;
  };
  for (int i = 0; i < 2; ++i) {
    worker.Post<EscrowReceipt>([](Store&) -> EscrowReceipt { throw std::out_of_range("map::at"); }, done);
  }
  ASSERT_TRUE(RunCompletions(io, arrived, 2));
  EXPECT_EQ(statuses, (std::vector<EscrowStatus>{EscrowStatus::Failed, EscrowStatus::Failed}));
  ASSERT_EQ(log.size(), 2u) << "each fault is told";
  EXPECT_NE(log[0].find("store job failed: map::at"), std::string::npos) << log[0];
  EXPECT_TRUE(worker.Available()) << "a fault of one job is no outage";

  // The grant has its own counter, which leaves the total in `arrived` untouched for the second
  // batch.
  int granted = 0;
  worker.Post<GrantResult>([&](Store& store) { return store.Grant(ann, 5, "step", ""); },
                           [&](GrantResult) { ++granted; });
  ASSERT_TRUE(RunCompletions(io, granted, 1));
  EXPECT_EQ(log.size(), 2u) << "no recovery line: the store never went out";

  for (int i = 0; i < 2; ++i) {
    worker.Post<EscrowReceipt>([](Store&) -> EscrowReceipt { throw StoreError("disk I/O error"); }, done);
  }
  ASSERT_TRUE(RunCompletions(io, arrived, 4));
  EXPECT_FALSE(worker.Available());
  // Two lines from the faults plus one for the outage make 3, although two jobs threw StoreError.
  ASSERT_EQ(log.size(), 3u) << "an outage is told once";
  EXPECT_NE(log[2].find("store unavailable: disk I/O error"), std::string::npos) << log[2];
}

TEST_F(StoreWorkerTest, DestroyingTheWorkerFinishesPostedJobs) {
  const AccountId ann = Guest("dev-ann").id;
  // Declared before the worker's scope, since completions are still being added while the worker
  // is destroyed.
  std::vector<std::function<void()>> completions;
  std::mutex mutex;
  {
    StoreWorker worker(std::move(store_), [&](std::function<void()> completion) {
      std::lock_guard lock(mutex);
      completions.push_back(std::move(completion));
    });
    for (int i = 0; i < 20; ++i) {
      worker.Post<GrantResult>([&](Store& store) { return store.Grant(ann, 1, "step", ""); }, [](GrantResult) {});
    }
  }
  // Read without the lock because the worker is gone by now. The completions were handed over but
  // none has been run.
  EXPECT_EQ(completions.size(), 20u);
  // The store went away with the worker, so the balance is read from the database through a new
  // one: 5000 plus 20 grants of 1.
  Reopen();
  EXPECT_EQ(Coins(ann), 5020);
}

TEST_F(StoreWorkerTest, AnInlineWorkerRunsJobsOnlyWhenAskedInTheThreadsOrder) {
  const AccountId ann = Guest("dev-ann").id;
  std::vector<std::function<void()>> completions;
  StoreWorker worker(std::move(store_), [&](std::function<void()> completion) { completions.push_back(std::move(completion)); },
                     StoreWorker::Inline{});
  std::vector<std::string> ran;
  // Posted first, yet expected to run second: the write below goes ahead of a waiting read.
  worker.PostRead<std::optional<User>>([&](Store& store) {
    ran.push_back("read");
    return store.FindUser(ann);
  }, {});
  worker.Post<GrantResult>([&](Store& store) {
    ran.push_back("grant");
    return store.Grant(ann, 5, "step", "");
  }, [&](GrantResult result) { ran.push_back("granted " + std::to_string(result.coins)); });
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(worker.RunPending(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"grant", "read"}));
  // Two jobs ran but only one completion exists, because the read was posted with an empty
  // callback.
  ASSERT_EQ(completions.size(), 1u) << "handed to the game thread, not run here";
  completions[0]();
  EXPECT_EQ(ran.back(), "granted 5005");
  // Call() runs what waits, then its own job.
  EXPECT_EQ(worker.Call<std::int64_t>([&](Store& store) { return store.FindUser(ann)->coins; }), 5005);
  // The read, the grant and the job of Call() itself.
  EXPECT_EQ(worker.JobsRun(), 3u);
}

// Holds the worker's thread in a job until Open(), so that what is posted meanwhile queues up.
class Gate {
 public:
  // Returns only once the worker is inside the job, so later posts cannot slip through before the
  // hold. This needs a worker with its own thread; an inline one would not enter the job and the
  // wait would not end.
  explicit Gate(StoreWorker& worker) {
    worker.Post<int>([this](Store&) {
      entered_.set_value();
      open_.get_future().wait();
      return 0;
    }, {});
    entered_.get_future().wait();
  }
  // To be called once per gate: a promise can be set a single time, and a second call throws.
  void Open() { open_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> open_;
};

TEST_F(StoreWorkerTest, AFullReadLaneRefusesReadsAsAnOutageWhileWritesAreTakenAndRunFirst) {
  boost::asio::io_context io;
  const AccountId ann = Guest("dev-ann").id;
  const AccountId bob = Guest("dev-bob", "Bob").id;
  StoreWorker worker(std::move(store_), io);
  std::vector<std::string> log;
  worker.SetLog([&](std::string_view line) { log.emplace_back(line); });
  // A clock moved by hand, so the log interval passes without waiting.
  StoreWorker::Clock::time_point now{};
  worker.SetClock([&] { return now; });
  worker.SetReadLimit(2);

  // Must come before the reads; otherwise the worker could drain the lane and the limit of 2 might
  // not be reached.
  Gate gate(worker);
  std::vector<std::string> ran;  // worker thread, read after the completions are in
  std::vector<std::string> answered;
  int arrived = 0;
  auto read = [&](const std::string& name) {
    worker.PostRead<LeaderboardPage>(
        [&, name](Store& store) {
          ran.push_back(name);
          return store.GetLeaderboard(ann);
        },
        [&, name](LeaderboardPage page) {
          answered.push_back(name + (page.ok ? " ok" : " failed"));
          ++arrived;
        });
  };
  read("read 1");
  read("read 2");
  read("read 3");  // past the bound
  EXPECT_EQ(worker.ReadsRefused(), 1u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("store busy: 2 reads waiting, 1 read(s) refused"), std::string::npos) << log[0];
  read("read 4");
  EXPECT_EQ(log.size(), 1u) << "one line per interval";
  // Read 4 was counted but not logged. Once the interval has passed, read 5 brings the next line,
  // which reports both: 2 refused.
  now += StoreWorker::kRefusalLogInterval;
  read("read 5");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("2 read(s) refused since the last such line"), std::string::npos) << log[1];

  // Coins still move: an escrow and a settlement are taken with the read lane full.
  EXPECT_EQ(worker.ReadQueueLength(), 2u);
  worker.Post<EscrowReceipt>(
      [&](Store& store) {
        ran.push_back("escrow");
        return store.Escrow(MatchStake{"m1", 100, {ann, bob}, 10});
      },
      [&](EscrowReceipt receipt) {
        answered.push_back(receipt.status == EscrowStatus::Ok ? "escrow ok" : "escrow failed");
        ++arrived;
      });
  worker.Post<CloseResult>(
      [&](Store& store) {
        ran.push_back("settle");
        return store.Settle(MatchSettlement{"m1", ann});
      },
      [&](CloseResult result) {
        answered.push_back(result.status == CloseStatus::Ok ? "settle ok" : "settle failed");
        ++arrived;
      });
  gate.Open();
  // Five reads, the escrow and the settlement make 7; the gate's job has no callback and is not
  // counted.
  ASSERT_TRUE(RunCompletions(io, arrived, 7));
  // The refused reads were answered at once, as a failed job is; the writes ran before the reads
  // that had waited longer.
  EXPECT_EQ(answered, (std::vector<std::string>{"read 3 failed", "read 4 failed", "read 5 failed", "escrow ok",
                                                "settle ok", "read 1 ok", "read 2 ok"}));
  // The refused reads are absent: they got an answer without their job touching the store.
  EXPECT_EQ(ran, (std::vector<std::string>{"escrow", "settle", "read 1", "read 2"}));
  EXPECT_EQ(worker.ReadsRefused(), 3u);
  EXPECT_TRUE(worker.Available()) << "a refusal is no outage of the store";
  // 5000 less the stake of 100, plus the 180 paid to the winner out of the 200 staked.
  EXPECT_EQ(worker.Call<std::int64_t>([&](Store& store) { return store.FindUser(ann)->coins; }), 5080);
}

}  // namespace
}  // namespace server::test
