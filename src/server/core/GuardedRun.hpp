#pragma once

#include <cstddef>

#include "server/core/ServerLog.hpp"

namespace boost::asio {
class io_context;
}

namespace server {

// Runs the game thread's io_context until it is stopped or runs out of work: the server's last
// net under every handler on that thread (store answers, timers, verifier answers, HTTP). A
// handler that throws is a fault of ours; it is logged at Error, at most once per interval for a
// run of them, and costs only what it was doing: the loop runs on with every other handler. The
// requests of a socket have a net of their own (GameServer), which also names the request.
// Returns how many handlers threw.
std::size_t RunGuarded(boost::asio::io_context& io, const ServerLog& log);

}  // namespace server
