#include "sio/server/IoPool.hpp"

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

struct IoPool::Lane {
  LaneContext io;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{
      boost::asio::make_work_guard(io)};
  std::thread thread;
};

IoPool::IoPool(std::size_t threads) {
  lanes_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) lanes_.push_back(std::make_unique<Lane>());
  running_ = threads;
  for (auto& lane : lanes_) {
    lane->thread = std::thread([this, io = &lane->io] {
      io->run();
      std::lock_guard lock(mutex_);
      --running_;
      idle_.notify_all();
    });
  }
}

IoPool::~IoPool() { Finish(std::chrono::milliseconds(0)); }

boost::asio::io_context& IoPool::Context(std::size_t index) { return lanes_.at(index)->io; }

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
