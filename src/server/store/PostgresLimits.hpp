#pragma once

#include <chrono>
#include <functional>

namespace server {

// How long the PostgreSQL store may wait for the server. Every wait has a deadline: the connect,
// each statement (enforced by the server), and a peer that vanished (TCP keepalives and the user
// timeout, so a dead host never leaves a call waiting for ever). After a reconnect that failed,
// the store refuses at once until reconnectPause has passed, so the jobs queued during an outage
// fail quickly instead of each waiting out a connect timeout.
struct PostgresLimits {
  int connectSeconds = 5;
  int statementMilliseconds = 5000;
  int deadPeerMilliseconds = 15000;
  std::chrono::milliseconds reconnectPause{1000};
  // Measures reconnectPause; injected by tests.
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace server
