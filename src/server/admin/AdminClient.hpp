#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.hpp"

namespace server {

struct AdminReply {
  unsigned status = 0;
  std::string body;
};

// One HTTP request to the admin port on 127.0.0.1, with the bearer token, under a deadline.
// What went wrong on a connection failure or time-out.
base::Result<AdminReply, std::string> CallAdmin(std::uint16_t port, const std::string& token, const std::string& method,
                                                const std::string& target, const std::string& body,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// `sos-server admin ...`: turns the subcommand into its request, prints the answer, and returns
// the exit code (0 done, 1 refused or a failed check, 2 bad usage, 3 no server).
int RunAdminCommand(const std::vector<std::string>& args, std::uint16_t port, const std::string& token);

}  // namespace server
