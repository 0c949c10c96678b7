#pragma once

#include <cstdint>
#include <memory>

#include "sio/server/Hub.hpp"

namespace sio::srv {

// Anything Stop() has to close: an HTTP connection, a WebSocket session. Registers itself with
// the hub once running (Track) and leaves it when destroyed. Shutdown() runs on Executor().
class Connection {
 public:
  virtual ~Connection() {
    if (tracked_) hub_->Untrack(trackId_);
  }
  virtual void Shutdown() = 0;
  // The executor the connection's stream and timers live on; fixed for its life, so any thread
  // may ask.
  const Hub::Executor& Executor() const { return executor_; }

 protected:
  Connection(std::shared_ptr<Hub> hub, Hub::Executor executor) : hub_(std::move(hub)), executor_(std::move(executor)) {}
  void Track(std::weak_ptr<Connection> self) {
    trackId_ = hub_->Track(std::move(self));
    tracked_ = true;
  }

  const std::shared_ptr<Hub> hub_;

 private:
  const Hub::Executor executor_;
  std::uint64_t trackId_ = 0;
  bool tracked_ = false;
};

}  // namespace sio::srv
