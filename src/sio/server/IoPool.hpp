#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace sio::srv {

// The threads that carry a server's network I/O when it has threads of its own: one io_context
// per thread, each connection bound to one of them for its whole life. Finish() joins the threads;
// the contexts themselves (and the services every socket on them refers to) live until the pool
// is destroyed, so a connection object that outlives the threads can still be closed safely.
// A handler that throws costs only itself: the exception goes to `onError` (on that thread) and
// the thread runs on.
class IoPool {
 public:
  using ErrorReport = std::function<void(const std::string& line)>;

  explicit IoPool(std::size_t threads, ErrorReport onError = {});
  // Finishes first.
  ~IoPool();
  IoPool(const IoPool&) = delete;
  IoPool& operator=(const IoPool&) = delete;

  std::size_t Size() const { return lanes_.size(); }
  boost::asio::io_context& Context(std::size_t index);
  // Lets the work under way run out for up to `grace` (polite closes), then stops the threads,
  // joins them and destroys whatever handlers are still queued. Idempotent; never call it from
  // one of the pool's threads.
  void Finish(std::chrono::milliseconds grace);
  bool Finished() const;
  // The index of the pool's thread this is called on, or kNoLane.
  std::size_t CurrentLane() const;
  static constexpr std::size_t kNoLane = static_cast<std::size_t>(-1);

 private:
  struct Lane;
  void Run(std::size_t lane);

  ErrorReport onError_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
  bool finished_ = false;
};

}  // namespace sio::srv
