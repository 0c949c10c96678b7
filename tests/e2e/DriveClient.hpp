#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.hpp"

namespace e2e {

// One player's game: `sos --headless --drive --server URL --data-dir DIR`, its own installation
// (the data folder makes its device identifier). Commands go to its standard input and each answer
// is read back with a deadline in real time, so a hung game fails the test instead of stalling it.
// Its standard error (the game's log) is dropped. Killed on destruction if still running.
class DriveClient {
 public:
  // `extraArgs` go to the game after the others.
  DriveClient(const std::string& serverUrl, const std::filesystem::path& dataDir, int seed,
              const std::vector<std::string>& extraArgs = {});
  DriveClient(const DriveClient&) = delete;
  DriveClient& operator=(const DriveClient&) = delete;

  // Sends one command; its answer, or {"ok":false,"error":"no answer"} once the deadline passed.
  nlohmann::json Send(const std::string& command);
  // Sends and expects "ok" (a test failure naming the command otherwise).
  nlohmann::json Ok(const std::string& command);

  // `wait PATH SECONDS`: true once PATH is active in the hierarchy.
  bool Wait(const std::string& path, double seconds = 15);
  // Waits for PATH, lets its panel settle (slides finish in game time), then taps it.
  bool TapWhenShown(const std::string& path, double seconds = 15);
  bool Shown(const std::string& path);
  // The object's text; empty when it has none or is missing.
  std::string Text(const std::string& path);
  // Steps in real time (short `wait`s on a path that never comes) until `Text(path)` equals
  // `expected` or `seconds` have passed: for values that change while a panel stays up.
  bool WaitForText(const std::string& path, const std::string& expected, double seconds = 15);

  // Stops the game at once, as a player killing the app would.
  void Kill();

 private:
  sos::test::ChildProcess process_;
};

}  // namespace e2e
