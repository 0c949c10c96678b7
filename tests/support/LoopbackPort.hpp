#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace sos::test {

// A TCP port on 127.0.0.1 that is free right now.
std::uint16_t FreeLoopbackPort();
// Sends `request` to 127.0.0.1:port and reads the answer to its end, all within `timeout`;
// empty when nothing answered.
std::string AskLoopback(std::uint16_t port, const std::string& request, std::chrono::milliseconds timeout);

}  // namespace sos::test
