#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/ChildProcess.hpp"

namespace sos::test {

// A redis-server of a test's own: a free loopback port, nothing kept on disk, its working files
// in `folder`. Killed with the object.
class RedisInstance {
 public:
  explicit RedisInstance(const std::filesystem::path& folder);
  // On a given port (a second server where a first one was); with a password when not empty.
  RedisInstance(const std::filesystem::path& folder, std::uint16_t port, std::string password = "");
  ~RedisInstance();
  RedisInstance(const RedisInstance&) = delete;
  RedisInstance& operator=(const RedisInstance&) = delete;

  // Waits until it answers PING; false (with Error()) when it does not in time.
  bool WaitReady(std::chrono::milliseconds timeout);
  const std::string& Error() const { return error_; }
  std::uint16_t Port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  // One command in Redis's inline form ("EXISTS sos:node:a"); the raw reply.
  std::string Ask(const std::string& command) const;

 private:
  std::uint16_t port_ = 0;
  std::string password_;
  std::unique_ptr<ChildProcess> process_;
  std::string error_;
};

}  // namespace sos::test
