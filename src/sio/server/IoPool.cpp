#include "sio/server/IoPool.hpp"

#include <exception>
#include <optional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace sio::srv {

// An io_context whose shutdown (destroying every queued handler, so the objects they hold go
// now, on the joining thread) can be run before the context itself is destroyed.
class LaneContext : public boost::asio::io_context {
 public:
  LaneContext() : boost::asio::io_context(1) {}
  using boost::asio::execution_context::shutdown;
};

namespace {

// Which pool's thread, and which of its threads, the current thread is.
thread_local const IoPool* currentPool = nullptr;
thread_local std::size_t currentLane = IoPool::kNoLane;

}  // namespace

struct IoPool::Lane {
  LaneContext io;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{
      boost::asio::make_work_guard(io)};
  std::thread thread;
};

IoPool::IoPool(std::size_t threads, ErrorReport onError) : onError_(std::move(onError)) {
  lanes_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) lanes_.push_back(std::make_unique<Lane>());
  running_ = threads;
  for (std::size_t i = 0; i < lanes_.size(); ++i) lanes_[i]->thread = std::thread([this, i] { Run(i); });
}

void IoPool::Run(std::size_t lane) {
  currentPool = this;
  currentLane = lane;
  auto& io = lanes_[lane]->io;
  // An exception leaves run() with the throwing handler gone and the rest still queued: run()
  // picks up where it left off.
  for (;;) {
    try {
      io.run();
      break;
    } catch (const std::exception& e) {
      if (onError_) onError_("a handler on I/O thread " + std::to_string(lane) + " threw: " + e.what());
    } catch (...) {
      if (onError_) onError_("a handler on I/O thread " + std::to_string(lane) + " threw a non-standard exception");
    }
  }
  std::lock_guard lock(mutex_);
  --running_;
  idle_.notify_all();
}

IoPool::~IoPool() { Finish(std::chrono::milliseconds(0)); }

boost::asio::io_context& IoPool::Context(std::size_t index) { return lanes_.at(index)->io; }

std::size_t IoPool::CurrentLane() const { return currentPool == this ? currentLane : kNoLane; }

bool IoPool::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void IoPool::Finish(std::chrono::milliseconds grace) {
  {
    std::unique_lock lock(mutex_);
    if (finished_) return;
    finished_ = true;
  }
  for (auto& lane : lanes_) lane->work.reset();
  {
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, grace, [this] { return running_ == 0; });
  }
  for (auto& lane : lanes_) lane->io.stop();
  for (auto& lane : lanes_)
    if (lane->thread.joinable()) lane->thread.join();
  for (auto& lane : lanes_) lane->io.shutdown();
}

}  // namespace sio::srv
