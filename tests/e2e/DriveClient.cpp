/*
 * Drives one game process over a line protocol: a command goes out as a line and one line of JSON
 * comes back. Everything but the kill goes through Send, which turns a dead process, a missed
 * deadline or an unreadable answer into an object with "ok" false. The helpers can therefore read
 * "ok" without handling those cases apart, and polling is built from repeated commands.
 */
#include "DriveClient.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace e2e {
namespace {

using Json = nlohmann::json;

// Far beyond any answer: only a hung game runs into it. A `wait` answers within its own limit.
constexpr std::chrono::milliseconds kAnswerDeadline{40000};

std::vector<std::string> Args(const std::string& serverUrl, const std::filesystem::path& dataDir, int seed,
                              const std::vector<std::string>& extra) {
  std::vector<std::string> args = {SOS_BINARY, "--headless", "--drive", "--server", serverUrl,
                                   "--data-dir", dataDir.string(), "--seed", std::to_string(seed)};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Fixed notation with three decimals, so 0.1 is sent as "0.100".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", seconds);
  return text;
}

}  // namespace

DriveClient::DriveClient(const std::string& serverUrl, const std::filesystem::path& dataDir, int seed,
                         const std::vector<std::string>& extraArgs)
    : process_(Args(serverUrl, dataDir, seed, extraArgs), sos::test::ChildProcess::Stderr::kDiscarded) {
  EXPECT_TRUE(process_.Started()) << process_.Error();
}

// The command must be a single line, since exactly one line is read back for it.
Json DriveClient::Send(const std::string& command) {
  if (!process_.Write(command + "\n")) return Json{{"ok", false}, {"error", "the game is gone"}};
  const std::optional<std::string> line = process_.ReadLine(kAnswerDeadline);
  if (!line) return Json{{"ok", false}, {"error", "no answer to " + command}};
  // With exceptions turned off, bad JSON gives a discarded value instead of throwing.
  Json answer = Json::parse(*line, nullptr, false);
  if (answer.is_discarded()) return Json{{"ok", false}, {"error", "not JSON: " + *line}};
  return answer;
}

Json DriveClient::Ok(const std::string& command) {
  Json answer = Send(command);
  EXPECT_TRUE(answer.value("ok", false)) << command << " -> " << answer.dump();
  return answer;
}

// Keep `seconds` below kAnswerDeadline, or Send gives up before the game answers.
bool DriveClient::Wait(const std::string& path, double seconds) {
  return Send("wait " + path + " " + Seconds(seconds)).value("ok", false);
}

bool DriveClient::TapWhenShown(const std::string& path, double seconds) {
  if (!Wait(path, seconds)) {
    ADD_FAILURE() << "never shown: " << path;
    return false;
  }
  Send("advance 1");  // every slide-in of the panels is over well within a second
  const Json answer = Send("tap " + path);
  EXPECT_TRUE(answer.value("ok", false)) << "tap " << path << " -> " << answer.dump();
  return answer.value("ok", false);
}

bool DriveClient::Shown(const std::string& path) {
  const Json answer = Send("get " + path);
  return answer.value("ok", false) && answer.value("activeInHierarchy", false);
}

std::string DriveClient::Text(const std::string& path) {
  const Json answer = Send("get " + path);
  if (!answer.value("ok", false) || !answer.contains("text") || !answer["text"].is_string()) return {};
  return answer["text"].get<std::string>();
}

bool DriveClient::WaitForText(const std::string& path, const std::string& expected, double seconds) {
  // A `wait` on a name that no object has runs its whole limit in real time: a real-time pause
  // of the game's own, during which the network runs.
  constexpr double kStep = 0.1;
  // Counts the pauses asked for, not the time measured: 15 seconds make about 150 rounds, and the
  // round trips come on top.
  for (double waited = 0; waited < seconds; waited += kStep) {
    if (Text(path) == expected) return true;
    Send("wait #no-such-tag-anywhere " + Seconds(kStep));
  }
  // One last look, as the final pause may have brought the text; it is also the only look when
  // `seconds` is 0.
  return Text(path) == expected;
}

// SIGKILL cannot be caught, so the game runs no shutdown code. The wait gives the process up to
// five seconds to end before a caller starts another on the same data folder.
void DriveClient::Kill() {
  process_.Signal(SIGKILL);
  process_.Wait(std::chrono::milliseconds(5000));
}

}  // namespace e2e
