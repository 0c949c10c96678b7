#pragma once

#include <chrono>
#include <functional>

namespace boost::asio {
class io_context;
}

namespace sos::test {

// Runs the io_context until `done` holds or the deadline passes; true when `done` held. Tests
// wait on events this way, never on fixed sleeps. Only for a test thread that owns the
// io_context: not a way to wait on work running on other threads.
bool RunUntil(boost::asio::io_context& io, const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs the io_context until it has no work left; false when work remains after the deadline
// (something was not cancelled).
bool RunUntilIdle(boost::asio::io_context& io, std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace sos::test
