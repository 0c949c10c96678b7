#pragma once

// Ways of keeping the test's redis-server busy, so that a node's command misses its deadline.

#include <chrono>

#include <gtest/gtest.h>

#include "server/cluster/RedisClient.hpp"

namespace clustertest {

// Keeps Redis busy for ARGV[1] ms, having pushed ARGV[2] onto the list KEYS[1] if given one.
inline constexpr const char* kSpin =
    "if #KEYS > 0 then redis.call('RPUSH', KEYS[1], ARGV[2]) end "
    "local t0 = redis.call('TIME') repeat local t = redis.call('TIME') until "
    "(t[1] - t0[1]) * 1000000 + t[2] - t0[2] > tonumber(ARGV[1]) * 1000 return 1";

// Whether Redis runs a script now: `probe` (a client with a deadline of a few ms) finds its PING
// unanswered, within 10 s.
inline bool Running(server::RedisClient& probe) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (probe.Call({"PING"}).text == "PONG") {
    if (std::chrono::steady_clock::now() > until) return false;
  }
  return true;
}

// Sends `node` a script that runs 150 ms and, once Redis runs it, one of 300 ms behind it: a
// command given next waits past a deadline of 200 ms, and runs after all.
inline ::testing::AssertionResult Slow(server::RedisClient& node, server::RedisClient& probe) {
  node.Command({"EVAL", kSpin, "0", "150"}, nullptr);
  if (!Running(probe)) return ::testing::AssertionFailure() << "redis never ran the script";
  node.Command({"EVAL", kSpin, "0", "300"}, nullptr);
  return ::testing::AssertionSuccess();
}

}  // namespace clustertest
