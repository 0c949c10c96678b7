#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.hpp"

namespace server::contract {

// One contract scenario: a node script of tests/peers/contract driving the official
// socket.io-client against a running server. The script reports each check as a JSON line;
// every failed check becomes a test failure here, with the script's own description.
class Scenario {
 public:
  // `script` is the file name under tests/peers/contract; `env` tells it the server under test.
  Scenario(const std::string& script, const nlohmann::json& env, const std::vector<std::string>& extraArgs = {});

  // Reads reports until `stop` matches a line (returned) or the script's output ends (nothing).
  // Failed checks are added to the running test as they come.
  std::optional<nlohmann::json> ReadUntil(const std::function<bool(const nlohmann::json&)>& stop,
                                          std::chrono::milliseconds timeout);
  // Reads to the end and waits for the exit: true when the script ran clean (exit 0, at least
  // one check, no failed one).
  bool Finish(std::chrono::milliseconds timeout);
  void CloseInput() { process_.CloseStdin(); }

  int Passed() const { return passed_; }
  int Failed() const { return failed_; }
  const std::vector<nlohmann::json>& Notes() const { return notes_; }
  // Values the script handed to the server that the server must never log: access tokens,
  // signatures, the admin token.
  const std::vector<std::string>& Secrets() const { return secrets_; }

 private:
  void Take(const std::string& line);

  std::string script_;
  sos::test::ChildProcess process_;
  int passed_ = 0;
  int failed_ = 0;
  std::vector<nlohmann::json> notes_;
  std::vector<std::string> secrets_;
};

// The environment a scenario reads: the server's address, admin port and data folder, the
// programs it may call, and the rules the server was configured with.
nlohmann::json ScenarioEnv(const std::string& url, unsigned adminPort, const std::string& data, const nlohmann::json& rules);

}  // namespace server::contract
