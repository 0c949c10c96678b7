#include "platform/net/NetLoop.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace platform {

namespace {

NetLoop* current = nullptr;

NetLoop& Fallback() {
  // For code running on a bare engine with no runner; lives until the process ends.
  static NetLoop* fallback = [] {
    NetLoop* saved = current;
    auto* loop = new NetLoop();
    current = saved;
    return loop;
  }();
  return *fallback;
}

}  // namespace

NetLoop::Busy::Busy() : shared_(Current().shared_) { shared_->busy.fetch_add(1); }

NetLoop::Busy& NetLoop::Busy::operator=(Busy&& other) noexcept {
  if (this != &other) {
    Release();
    shared_ = std::move(other.shared_);
  }
  return *this;
}

void NetLoop::Busy::Release() {
  if (shared_) shared_->busy.fetch_sub(1);
  shared_.reset();
}

NetLoop::NetLoop()
    : io_(std::make_unique<boost::asio::io_context>()), shared_(std::make_shared<Shared>()), previous_(current) {
  current = this;
}

NetLoop::~NetLoop() {
  if (current == this) current = previous_;
}

boost::asio::io_context& NetLoop::Io() { return Current().Context(); }

NetLoop& NetLoop::Current() { return current ? *current : Fallback(); }

int NetLoop::BusyCount() { return Current().BusyNow(); }

void NetLoop::Poll() {
  if (io_->stopped()) io_->restart();
  io_->poll();
}

void NetLoop::PollFrame(std::chrono::steady_clock::time_point frameStart, std::chrono::microseconds frame) {
  Poll();
  if (BusyNow() <= 0) return;
  // Wait on the loop itself until the frame's real end: a timer keeps the loop from running out of
  // work, and every completion that comes in meanwhile runs here, in this frame's network phase.
  const auto end = frameStart + frame;
  if (std::chrono::steady_clock::now() >= end) return;
  bool done = false;
  boost::asio::steady_timer deadline(*io_, end);
  deadline.async_wait([&done](const boost::system::error_code&) { done = true; });
  while (!done) {
    if (io_->stopped()) io_->restart();
    io_->run_one();
    // Nothing in flight any more: the rest of the frame need not wait.
    if (!done && BusyNow() <= 0) {
      deadline.cancel();
    }
  }
  Poll();
}

}  // namespace platform
