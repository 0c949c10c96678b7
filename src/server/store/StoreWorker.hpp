#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "server/store/Store.hpp"
#include "server/store/StoreError.hpp"

namespace boost::asio {
class io_context;
}

namespace server {

// Runs a Store on its own thread so the game thread never waits for the disk. Each job's
// completion is handed back to the game's io_context.
//
// Two lanes. Post() and Call() take the jobs that change the store (escrow, settlement, refunds,
// the bonus, videos, grants, sign-ins) and the operator's: never refused, and always run before
// any waiting read. PostRead() takes the reads players ask for (leaderboard, profiles, balances);
// at most a bound of them wait, and one past it is refused at once: its completion gets a
// default-constructed result, the same a failed job gets, so the caller answers it as a store
// outage. A flood of reads thus costs reads, never a bet or a sign-in.
//
// A job that throws (a StoreError) makes its completion get a default-constructed result, which
// every store result reads as Failed, so a waiting caller is never left hanging. An outage is
// logged once when the first job fails and once when a job works again (with the count of jobs
// refused meanwhile), never once per job: a read-only or full disk must not flood the log. A full
// read lane is logged at its first refusal, then at most once per interval with the count since.
// The destructor runs every job already posted, then stops the thread; completions handed to an
// io_context that no longer runs are simply never called. Destroy the worker before the
// io_context it delivers to.
class StoreWorker {
 public:
  // Hands a completion to the thread that owns the game state.
  using Deliver = std::function<void(std::function<void()>)>;
  using Log = std::function<void(std::string_view line)>;
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kDefaultMaxReads = 1000;
  static constexpr std::chrono::seconds kRefusalLogInterval{10};

  // No thread of its own: posted jobs wait until RunPending() runs them on the caller's thread, in
  // the order the thread would have. For a driver that runs everything on one thread (the dispatch
  // fuzzer), where handing each job to a thread and back costs more than the job.
  struct Inline {};

  StoreWorker(std::unique_ptr<Store> store, boost::asio::io_context& io);
  StoreWorker(std::unique_ptr<Store> store, Deliver deliver);
  StoreWorker(std::unique_ptr<Store> store, Deliver deliver, Inline);
  ~StoreWorker();

  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  // Where failed jobs and refused reads are reported (standard error by default). Set before posting.
  void SetLog(Log log);
  // How many reads may wait at once (at least 1); the clock of the refusal log (tests step it).
  void SetReadLimit(std::size_t maxReads);
  void SetClock(std::function<Clock::time_point()> now);

  // A job that changes the store, or one that must not be refused.
  template <class R>
  void Post(std::function<R(Store&)> job, std::function<void(R)> done) {
    Enqueue(Wrap<R>(std::move(job), std::move(done)), false);
  }

  // A read a player asked for: refused (done gets R{}) while the read lane is full.
  template <class R>
  void PostRead(std::function<R(Store&)> job, std::function<void(R)> done) {
    static_assert(std::is_default_constructible_v<R>, "a refused read completes with R{}");
    if (Enqueue(Wrap<R>(std::move(job), done), true)) return;
    if (done) deliver_([done = std::move(done)]() mutable { done(R{}); });
  }

  // Hands `completion` to the game thread as a job's completion would be, without a job: for an
  // answer known at once that must still come later than the call.
  void DeliverLater(std::function<void()> completion) { deliver_(std::move(completion)); }

  // An answer known without the store (a read served from memory), handed to `done` in its turn:
  // after the completions of every job posted before it, so it never overtakes the answer of an
  // earlier request. It waits in the read lane (no store work, not counted as a job) and, like a
  // read, gets R{} when that lane is full.
  template <class R>
  void PostAnswer(R value, std::function<void(R)> done) {
    auto task = [this, value = std::move(value), done](Store&) mutable {
      deliver_([done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); });
    };
    if (Enqueue(std::move(task), true)) return;
    deliver_([done = std::move(done)]() mutable { done(R{}); });
  }

  // Runs a job on the worker and waits for it: for start-up and shutdown, never the game loop.
  // A job that throws rethrows here.
  template <class R>
  R Call(std::function<R(Store&)> job) {
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> future = promise->get_future();
    const bool inlined = !thread_.joinable();
    Enqueue(
        [this, job = std::move(job), promise](Store& store) {
          jobsRun_.fetch_add(1);
          try {
            promise->set_value(job(store));
            Worked();
          } catch (const std::exception& e) {
            Report(e.what());
            promise->set_exception(std::current_exception());
          } catch (...) {
            Report("unknown error");
            promise->set_exception(std::current_exception());
          }
        },
        false);
    if (inlined) RunPending();
    return future.get();
  }

  // Inline: runs every job waiting, and those they post, here; how many ran.
  std::size_t RunPending();

  // Jobs posted and not yet started, both lanes (for metrics).
  std::size_t QueueLength() const;
  // Reads waiting now.
  std::size_t ReadQueueLength() const;
  // Jobs run since start, and reads refused for a full lane since start (for metrics).
  std::uint64_t JobsRun() const { return jobsRun_.load(); }
  std::uint64_t ReadsRefused() const { return readsRefused_.load(); }
  // False from a job that failed until one that worked (for metrics and tests).
  bool Available() const { return available_.load(); }
  // The store's own retry counts (safe from any thread).
  StoreRetries Retries() const { return store_->Retries(); }

 private:
  template <class R>
  std::function<void(Store&)> Wrap(std::function<R(Store&)> job, std::function<void(R)> done) {
    return [this, job = std::move(job), done = std::move(done)](Store& store) mutable {
      jobsRun_.fetch_add(1);
      std::optional<R> result = RunGuarded<R>(job, store);
      if (result && done) {
        deliver_([done = std::move(done), value = std::move(*result)]() mutable { done(std::move(value)); });
      }
    };
  }

  template <class R>
  std::optional<R> RunGuarded(std::function<R(Store&)>& job, Store& store) {
    // A StoreError is the store failing (an outage, reported once until a job works again);
    // anything else is a fault of that one job, told each time and costing that job only.
    try {
      R result = job(store);
      Worked();
      return result;
    } catch (const StoreError& e) {
      Report(e.what());
    } catch (const std::exception& e) {
      ReportFault(e.what());
    } catch (...) {
      ReportFault("an exception of an unknown type");
    }
    if constexpr (std::is_default_constructible_v<R>) {
      return R{};
    } else {
      return std::nullopt;
    }
  }

  // False when a read was refused for a full lane (the task is dropped).
  bool Enqueue(std::function<void(Store&)> task, bool read);
  // Counts a refused read (under mutex_); the line to log when the interval since the last such
  // line is over, else empty.
  std::string Refused(std::size_t waiting);
  // Both run on the worker's thread only.
  void Report(std::string_view what);
  void ReportFault(std::string_view what);
  void Worked();
  void Write(const std::string& line);
  // The next job to run, writes first; empty when none waits. Under mutex_.
  std::function<void(Store&)> TakeNext();
  void RunJob(std::function<void(Store&)>& task);
  void Run();

  std::unique_ptr<Store> store_;
  Deliver deliver_;
  Log log_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(Store&)>> writes_;
  std::deque<std::function<void(Store&)>> reads_;
  std::size_t maxReads_ = kDefaultMaxReads;
  std::function<Clock::time_point()> now_;
  std::optional<Clock::time_point> lastRefusalLog_;  // under mutex_
  std::uint64_t refusedSinceLog_ = 0;                // under mutex_
  bool stopping_ = false;
  std::atomic<bool> available_{true};
  std::atomic<std::uint64_t> jobsRun_{0};
  std::atomic<std::uint64_t> readsRefused_{0};
  std::uint64_t failedInOutage_ = 0;  // worker thread only
  std::thread thread_;
};

}  // namespace server
