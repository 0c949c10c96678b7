/*
 * Runs a node script as a child process and turns the JSON lines it prints into test results. The
 * constructor starts node, ReadUntil reads lines against one deadline and passes those its caller
 * did not ask for to Take, and Take sorts them into counts, notes and secrets. Finish reads the
 * rest the same way and then judges the exit code together with the counts, so it belongs after
 * the last ReadUntil.
 */
#include "Scenario.hpp"

#include <gtest/gtest.h>

#include <iostream>

namespace server::contract {

namespace {

const std::string kPeersDir = SOS_PEERS_DIR;

}  // namespace

nlohmann::json ScenarioEnv(const std::string& url, unsigned adminPort, const std::string& data, const nlohmann::json& rules) {
  return {{"url", url},
          {"adminPort", adminPort},
          {"data", data},
          {"serverBin", SOS_SERVER_BIN},
          {"adsim", SOS_ADSIM},
          {"adSecret", rules.value("adSecret", "")},
          {"rules", rules}};
}

Scenario::Scenario(const std::string& script, const nlohmann::json& env, const std::vector<std::string>& extraArgs)
    : script_(script), process_([&] {
        // The script gets its environment as one JSON text in the argument after its path, with
        // the extra arguments, such as "during", behind it.
        std::vector<std::string> argv{"node", kPeersDir + "/contract/" + script, env.dump()};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        return argv;
      }()) {
  if (!process_.Started()) ADD_FAILURE() << "cannot run node: " << process_.Error();
}

void Scenario::Take(const std::string& line) {
  const auto report = nlohmann::json::parse(line, nullptr, false);
  // A failed parse gives a discarded value instead of an exception, so plain prints of the script
  // land here too and are shown, not counted.
  if (!report.is_object()) {
    std::cout << script_ << ": " << line << "\n";
    return;
  }
  if (report.contains("check")) {
    if (report.value("ok", false)) {
      ++passed_;
    } else {
      ++failed_;
      ADD_FAILURE() << script_ << ": " << report["check"].get<std::string>() << "\n  " << report["detail"].dump();
    }
  } else if (report.contains("secret") && report["secret"].is_string()) {
    secrets_.push_back(report["secret"].get<std::string>());
  } else if (report.contains("note")) {
    notes_.push_back(report);
    std::cout << script_ << ": " << report["note"].get<std::string>() << ": " << report["value"].dump() << "\n";
  }
}

std::optional<nlohmann::json> Scenario::ReadUntil(const std::function<bool(const nlohmann::json&)>& stop,
                                                  std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto line = process_.ReadLine(left);
    if (!line) return std::nullopt;
    const auto report = nlohmann::json::parse(*line, nullptr, false);
    // The matching line is returned without going through Take, so a check report that `stop`
    // accepts does not enter the counts.
    if (report.is_object() && stop(report)) return report;
    Take(*line);
  }
}

bool Scenario::Finish(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  ReadUntil([](const nlohmann::json&) { return false; }, timeout);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The exit gets at least one second, even when reading has used up the whole timeout.
  const auto code = process_.Wait(std::max(left, std::chrono::milliseconds(1000)));
  EXPECT_EQ(code, std::optional<int>(0)) << script_ << " did not end cleanly";
  EXPECT_GT(passed_ + failed_, 0) << script_ << " checked nothing";
  std::cout << script_ << ": " << passed_ << " checks held, " << failed_ << " failed\n";
  return code == 0 && failed_ == 0 && passed_ > 0;
}

}  // namespace server::contract
