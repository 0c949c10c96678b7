/*
 * Feeds queued jobs to one thread that alone runs them against the store. Callers append under the
 * mutex and signal; the loop takes the oldest job and runs it unlocked. Job wrappers report
 * success or failure, which drives the outage state and its log lines.
 */
#include "server/store/StoreWorker.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <iostream>

namespace server {

StoreWorker::StoreWorker(std::unique_ptr<Store> store, boost::asio::io_context& io)
    : StoreWorker(std::move(store), Deliver([&io](std::function<void()> completion) {
        boost::asio::post(io, std::move(completion));
      })) {}

StoreWorker::StoreWorker(std::unique_ptr<Store> store, Deliver deliver)
    : store_(std::move(store)),
      deliver_(std::move(deliver)),
      log_([](std::string_view line) { std::cerr << line << '\n'; }) {
  // Started last, since Run uses the other members at once.
  thread_ = std::thread([this] { Run(); });
}

StoreWorker::~StoreWorker() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the worker's check
    // and its sleep.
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

std::size_t StoreWorker::QueueLength() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void StoreWorker::Enqueue(std::function<void(Store&)> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void StoreWorker::Write(const std::string& line) {
  Log log;
  {
    std::lock_guard lock(mutex_);
    // Copied so the callback runs unlocked; one that calls QueueLength would otherwise deadlock.
    log = log_;
  }
  if (log) {
    log(line);
  }
}

void StoreWorker::Report(std::string_view what) {
  // Counted before the early return: three failures, then a success, log one outage line and
  // "after 3 failed job(s)".
  ++failedInOutage_;
  if (!available_.exchange(false)) {
    return;  // this outage was reported at its first failed job
  }
  Write("store unavailable: " + std::string(what) + "; refusing what needs the store until it works again");
}

void StoreWorker::Worked() {
  if (available_.load()) {
    return;
  }
  available_.store(true);
  Write("store working again after " + std::to_string(failedInOutage_) + " failed job(s)");
  failedInOutage_ = 0;
}

void StoreWorker::Run() {
  for (;;) {
    std::function<void(Store&)> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tested instead of stopping_, so shutdown drains the queue first.
      if (queue_.empty()) {
        return;  // stopping, and every posted job has run
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task(*store_);
  }
}

}  // namespace server
