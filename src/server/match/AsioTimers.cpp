#include "server/match/AsioTimers.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace server {

struct AsioTimers::Pending {
  explicit Pending(boost::asio::io_context& io) : timer(io) {}
  boost::asio::steady_timer timer;
  std::function<void()> fn;
};

AsioTimers::AsioTimers(boost::asio::io_context& io) : io_(io), alive_(std::make_shared<int>(0)) {}

// Destroying the timers cancels their waits. A wait that had already expired may still have its
// handler queued on the io_context; the handler sees `alive_` gone and touches nothing.
AsioTimers::~AsioTimers() { pending_.clear(); }

TimerHandle AsioTimers::After(Duration delay, std::function<void()> fn) {
  const std::uint64_t id = nextId_++;
  auto pending = std::make_unique<Pending>(io_);
  pending->fn = std::move(fn);
  pending->timer.expires_after(delay);
  pending->timer.async_wait([this, id, alive = std::weak_ptr<int>(alive_)](
                               const boost::system::error_code& error) {
    if (error || alive.expired()) return;  // cancelled, or the timers are gone
    const auto found = pending_.find(id);
    if (found == pending_.end()) return;
    std::function<void()> call = std::move(found->second->fn);
    pending_.erase(found);
    if (call) call();
  });
  pending_.emplace(id, std::move(pending));
  return TimerHandle{id};
}

void AsioTimers::Cancel(TimerHandle handle) {
  const auto found = pending_.find(handle.id);
  if (found == pending_.end()) return;
  found->second->timer.cancel();
  pending_.erase(found);
}

}  // namespace server
