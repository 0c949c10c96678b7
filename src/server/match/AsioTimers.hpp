#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "server/match/Timers.hpp"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace server {

// Timers on the game thread's io_context: one steady_timer per pending call. Must be used and
// destroyed on the thread that runs the io_context; destroying it cancels everything pending, and
// no call runs afterwards.
class AsioTimers final : public Timers {
 public:
  explicit AsioTimers(boost::asio::io_context& io);
  ~AsioTimers() override;
  AsioTimers(const AsioTimers&) = delete;
  AsioTimers& operator=(const AsioTimers&) = delete;

  TimerHandle After(Duration delay, std::function<void()> fn) override;
  void Cancel(TimerHandle handle) override;
  Clock::time_point Now() const override { return Clock::now(); }

 private:
  struct Pending;
  boost::asio::io_context& io_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Pending>> pending_;
  std::uint64_t nextId_ = 1;
  // Expires with this object; queued handlers check it before touching anything.
  std::shared_ptr<int> alive_;
};

}  // namespace server
