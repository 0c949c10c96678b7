/*
 * Drives an io_context on the calling thread in slices of at most 10 ms, so a steady-clock
 * deadline is noticed even while no handler is ready.
 */
#include "IoWait.hpp"

#include <thread>

#include <boost/asio/io_context.hpp>

namespace sos::test {

bool RunUntil(boost::asio::io_context& io, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // A context that ran out of work stays stopped, and run_one_for would return 0 at once without
    // this.
    io.restart();
    if (io.run_one_for(std::chrono::milliseconds(10)) == 0 && io.stopped())
      std::this_thread::yield();  // no work at all: the condition depends on something outside
  }
  return true;
}

bool RunUntilIdle(boost::asio::io_context& io, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  io.restart();
  while (std::chrono::steady_clock::now() < deadline) {
    io.run_for(std::chrono::milliseconds(10));
    if (io.stopped()) return true;
  }
  return false;
}

}  // namespace sos::test
