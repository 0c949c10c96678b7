#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace boost::asio {
class io_context;
}

namespace platform {

// The game's one event loop for sockets and HTTP. A runner (headless or SDL) owns one NetLoop for
// its run and polls it once per frame, in the engine's network phase, so every completion and
// Socket.IO event runs on the main thread between the frame's input and its updates. It is not a
// thread pool and runs nothing by itself.
//
// Pacing: anything with a network operation in flight (an HTTP GET, a connection attempt, a request
// awaiting its answer) holds a Busy token. While any token lives, PollFrame waits on the loop for I/O
// until the frame's simulated duration has passed in real time, so the simulated clock of a headless
// run cannot run ahead of a real server. With no token alive it only polls and the clock jumps.
class NetLoop {
 public:
  // Shared by the loop and its tokens, so a token may outlive its loop harmlessly.
  struct Shared {
    std::atomic<int> busy{0};
  };

  // RAII: counts as one operation in flight from construction until destruction (or Release).
  class Busy {
   public:
    Busy();  // on the current loop
    ~Busy() { Release(); }
    Busy(Busy&& other) noexcept : shared_(std::move(other.shared_)) {}
    Busy& operator=(Busy&& other) noexcept;
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    void Release();
    bool Held() const { return shared_ != nullptr; }

   private:
    std::shared_ptr<Shared> shared_;
  };

  // Becomes the current loop until destroyed (the previous one comes back then).
  NetLoop();
  ~NetLoop();
  NetLoop(const NetLoop&) = delete;
  NetLoop& operator=(const NetLoop&) = delete;

  // The current run's loop. Without a runner's loop (a bare engine in a test), a process-wide
  // loop that lives until exit.
  static boost::asio::io_context& Io();
  static NetLoop& Current();
  // Operations in flight on the current loop.
  static int BusyCount();

  boost::asio::io_context& Context() { return *io_; }
  int BusyNow() const { return shared_->busy.load(); }

  // Runs every handler that is ready, without waiting.
  void Poll();
  // One frame's network phase: Poll, then, while a Busy token lives, keep running handlers as
  // they become ready until `frame` of real time has passed since `frameStart`.
  void PollFrame(std::chrono::steady_clock::time_point frameStart, std::chrono::microseconds frame);

 private:
  std::unique_ptr<boost::asio::io_context> io_;
  std::shared_ptr<Shared> shared_;
  NetLoop* previous_ = nullptr;
};

}  // namespace platform
