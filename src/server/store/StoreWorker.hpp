#pragma once

#include <atomic>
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

namespace boost::asio {
class io_context;
}

namespace server {

// Runs a Store on its own thread so the game thread never waits for the disk. Jobs run one at a
// time in the order posted; each job's completion is handed back to the game's io_context.
//
// A job that throws (a StoreError) makes its completion get a default-constructed result, which
// every store result reads as Failed, so a waiting caller is never left hanging. An outage is
// logged once when the first job fails and once when a job works again (with the count of jobs
// refused meanwhile), never once per job: a read-only or full disk must not flood the log.
// The destructor runs every job already posted, then stops the thread; completions handed to an
// io_context that no longer runs are simply never called. Destroy the worker before the
// io_context it delivers to.
class StoreWorker {
 public:
  // Hands a completion to the thread that owns the game state.
  using Deliver = std::function<void(std::function<void()>)>;
  using Log = std::function<void(std::string_view line)>;

  StoreWorker(std::unique_ptr<Store> store, boost::asio::io_context& io);
  StoreWorker(std::unique_ptr<Store> store, Deliver deliver);
  ~StoreWorker();

  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  // Where failed jobs are reported (standard error by default). Set before posting.
  void SetLog(Log log);

  template <class R>
  void Post(std::function<R(Store&)> job, std::function<void(R)> done) {
    Enqueue([this, job = std::move(job), done = std::move(done)](Store& store) mutable {
      std::optional<R> result = RunGuarded<R>(job, store);
      if (result && done) {
        deliver_([done = std::move(done), value = std::move(*result)]() mutable { done(std::move(value)); });
      }
    });
  }

  // Runs a job on the worker and waits for it: for start-up and shutdown, never the game loop.
  // A job that throws rethrows here.
  template <class R>
  R Call(std::function<R(Store&)> job) {
    auto promise = std::make_shared<std::promise<R>>();
    std::future<R> future = promise->get_future();
    Enqueue([this, job = std::move(job), promise](Store& store) {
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
    });
    return future.get();
  }

  // Jobs posted and not yet started (for metrics).
  std::size_t QueueLength() const;
  // False from a job that failed until one that worked (for metrics and tests).
  bool Available() const { return available_.load(); }

 private:
  template <class R>
  std::optional<R> RunGuarded(std::function<R(Store&)>& job, Store& store) {
    try {
      R result = job(store);
      Worked();
      return result;
    } catch (const std::exception& e) {
      Report(e.what());
    } catch (...) {
      Report("unknown error");
    }
    if constexpr (std::is_default_constructible_v<R>) {
      return R{};
    } else {
      return std::nullopt;
    }
  }

  void Enqueue(std::function<void(Store&)> task);
  // Both run on the worker's thread only.
  void Report(std::string_view what);
  void Worked();
  void Write(const std::string& line);
  void Run();

  std::unique_ptr<Store> store_;
  Deliver deliver_;
  Log log_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(Store&)>> queue_;
  bool stopping_ = false;
  std::atomic<bool> available_{true};
  std::uint64_t failedInOutage_ = 0;  // worker thread only
  std::thread thread_;
};

}  // namespace server
