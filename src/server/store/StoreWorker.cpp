/*
 * Runs store jobs one at a time, either on its own thread or, when built inline, on the thread
 * that calls RunPending. Enqueue puts a job in one of two lanes under the mutex and wakes the
 * worker; TakeNext picks it under the same mutex, and RunJob executes it with the mutex released,
 * so posting never waits for a job. The rest keeps the log short during an outage or a flood of
 * reads.
 */
#include "server/store/StoreWorker.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <iostream>

namespace server {

// The lambda holds the io_context by reference, so that object has to outlive every delivery.
StoreWorker::StoreWorker(std::unique_ptr<Store> store, boost::asio::io_context& io)
    : StoreWorker(std::move(store), Deliver([&io](std::function<void()> completion) {
        boost::asio::post(io, std::move(completion));
      })) {}

// Delegates first, so the store, log and clock are set before the thread starts and can use them.
StoreWorker::StoreWorker(std::unique_ptr<Store> store, Deliver deliver)
    : StoreWorker(std::move(store), std::move(deliver), Inline{}) {
  thread_ = std::thread([this] { Run(); });
}

StoreWorker::StoreWorker(std::unique_ptr<Store> store, Deliver deliver, Inline)
    : store_(std::move(store)),
      deliver_(std::move(deliver)),
      log_([](std::string_view line) { std::cerr << line << '\n'; }),
      now_([] { return Clock::now(); }) {}

// Without a thread the waiting jobs run right here. With one, the flag is set under the mutex so
// that the worker cannot miss it between testing its condition and going to sleep; join then waits
// until the lanes are empty.
StoreWorker::~StoreWorker() {
  if (!thread_.joinable()) {
    RunPending();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void StoreWorker::SetLog(Log log) {
  std::lock_guard lock(mutex_);
  log_ = std::move(log);
}

void StoreWorker::SetReadLimit(std::size_t maxReads) {
  std::lock_guard lock(mutex_);
  maxReads_ = std::max<std::size_t>(1, maxReads);
}

void StoreWorker::SetClock(std::function<Clock::time_point()> now) {
  std::lock_guard lock(mutex_);
  now_ = std::move(now);
}

std::size_t StoreWorker::QueueLength() const {
  std::lock_guard lock(mutex_);
  return writes_.size() + reads_.size();
}

std::size_t StoreWorker::ReadQueueLength() const {
  std::lock_guard lock(mutex_);
  return reads_.size();
}

bool StoreWorker::Enqueue(std::function<void(Store&)> task, bool read) {
  std::optional<std::string> refusal;
  {
    std::lock_guard lock(mutex_);
    if (!read || reads_.size() < maxReads_) {
      (read ? reads_ : writes_).push_back(std::move(task));
    } else {
      refusal = Refused(reads_.size());
    }
  }
  // Logged after the lock is released: Write takes the same mutex, which is not recursive, so
  // calling it above would deadlock.
  if (refusal) {
    if (!refusal->empty()) Write(*refusal);
    return false;
  }
  wake_.notify_one();
  return true;
}

std::string StoreWorker::Refused(std::size_t waiting) {
  readsRefused_.fetch_add(1);
  ++refusedSinceLog_;
  const Clock::time_point now = now_();
  // Within the interval a refusal is just counted. If the first is logged and 40 more follow
  // within 10 seconds, the next one after that logs 41.
  if (lastRefusalLog_ && now - *lastRefusalLog_ < kRefusalLogInterval) return {};
  const bool first = !lastRefusalLog_;
  lastRefusalLog_ = now;
  std::string line = "store busy: " + std::to_string(waiting) + " reads waiting, " + std::to_string(refusedSinceLog_) +
                     " read(s) refused" + (first ? "" : " since the last such line") +
                     " and answered as a store outage; logged at most once per " +
                     std::to_string(kRefusalLogInterval.count()) + " s";
  refusedSinceLog_ = 0;
  return line;
}

void StoreWorker::Write(const std::string& line) {
  Log log;
  {
    std::lock_guard lock(mutex_);
    // Calls a copy outside the lock, so a slow log does not block posting and a log function may
    // itself call the worker.
    log = log_;
  }
  if (log) {
    log(line);
  }
}

void StoreWorker::Report(std::string_view what) {
  ++failedInOutage_;
  // exchange returns the previous value, so the job that turns the flag from true to false is the
  // one that logs; later failures only add to the count.
  if (!available_.exchange(false)) {
    return;  // this outage was reported at its first failed job
  }
  Write("store unavailable: " + std::string(what) + "; refusing what needs the store until it works again");
}

// Leaves the availability flag and the outage count untouched, so it neither starts nor ends an
// outage.
void StoreWorker::ReportFault(std::string_view what) {
  Write("store job failed: " + std::string(what) + "; that job only, the store is not out");
}

void StoreWorker::Worked() {
  if (available_.load()) {
    return;
  }
  available_.store(true);
  Write("store working again after " + std::to_string(failedInOutage_) + " failed job(s)");
  failedInOutage_ = 0;
}

std::function<void(Store&)> StoreWorker::TakeNext() {
  // Writes first: what moves coins never waits behind a read.
  auto& lane = !writes_.empty() ? writes_ : reads_;
  if (lane.empty()) return {};
  std::function<void(Store&)> task = std::move(lane.front());
  lane.pop_front();
  return task;
}

void StoreWorker::RunJob(std::function<void(Store&)>& task) { task(*store_); }

// Takes the lock anew for each job, so jobs may post further ones, which run in this same call and
// are counted.
std::size_t StoreWorker::RunPending() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void(Store&)> task;
    {
      std::lock_guard lock(mutex_);
      task = TakeNext();
    }
    if (!task) return ran;
    RunJob(task);
    ++ran;
  }
}

void StoreWorker::Run() {
  for (;;) {
    std::function<void(Store&)> task;
    {
      std::unique_lock lock(mutex_);
      // The predicate covers work posted before the wait began as well as spurious wakeups. Since
      // it lets an empty pair of lanes through only when stopping, an empty task below means the
      // end.
      wake_.wait(lock, [this] { return stopping_ || !writes_.empty() || !reads_.empty(); });
      task = TakeNext();
      if (!task) {
        return;  // stopping, and every posted job has run
      }
    }
    RunJob(task);
  }
}

}  // namespace server
