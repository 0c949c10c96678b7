#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.hpp"

namespace server::contract {

// One `sos-server` as a player's machine would reach it: started on a free port with its own data
// folder (and config file), ready once it prints "listening on HOST:PORT". Its later output is
// drained on a thread of its own, so a chatty server never blocks on a full pipe; its log (stderr)
// goes to a file, to be searched for what must never be logged. Killed (SIGKILL) on destruction
// if still running.
class ServerProcess {
 public:
  struct Options {
    std::filesystem::path data;
    std::optional<std::filesystem::path> config;
    std::uint16_t adminPort = 0;  // 0: a free one is picked
    std::vector<std::string> extraArgs;
    std::filesystem::path logFile;  // the server's stderr, appended; empty: the test's own stderr
  };

  explicit ServerProcess(Options options);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits for the "listening on" line; false (with Error()) when it does not come in time.
  bool WaitReady(std::chrono::milliseconds timeout);
  const std::string& Error() const { return error_; }

  std::uint16_t Port() const { return port_; }
  std::uint16_t AdminPort() const { return options_.adminPort; }
  std::string Url() const;  // "http://127.0.0.1:PORT/"
  // Time from the start of the process to its "listening on" line.
  std::chrono::milliseconds StartTime() const { return startTime_; }

  void Signal(int signal);
  // Exit code once it has exited; nothing on timeout or death by a signal.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // What it printed after the "listening on" line, so far.
  std::vector<std::string> Output() const;
  // Its log so far (empty without a log file).
  std::string Log() const;

 private:
  void Drain(int fd);

  Options options_;
  std::unique_ptr<sos::test::ChildProcess> process_;
  std::chrono::steady_clock::time_point spawned_;
  std::chrono::milliseconds startTime_{0};
  std::uint16_t port_ = 0;
  std::string error_;
  mutable std::mutex mutex_;
  std::vector<std::string> output_;
  std::thread drain_;
};

// The path of the server program under test.
std::string ServerProgram();
// A TCP port on 127.0.0.1 that is free right now.
std::uint16_t FreePort();
// Runs a program to its end (stdout kept, stderr shared); {exit code or -1, stdout}.
std::pair<int, std::string> RunToEnd(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

}  // namespace server::contract
