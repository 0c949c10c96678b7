// sos: the game. This build runs it without a window (--headless); --drive scripts it.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AssetsFolder.hpp"
#include "CommandLine.hpp"
#include "Driver.hpp"
#include "LogBuffer.hpp"
#include "engine/Engine.hpp"
#include "engine/store/PrefStore.hpp"
#include "game/GameRandom.hpp"
#include "game/GameRegistration.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "platform/headless/HeadlessRunner.hpp"

namespace {

std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested = true; }

// Without a driver the game runs in real time until it quits or the process is told to stop.
void RunRealTime(platform::HeadlessRunner& runner) {
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  const auto frame = std::chrono::duration<double>(runner.FrameSeconds());
  auto next = std::chrono::steady_clock::now();
  while (!stopRequested && !runner.Device().QuitRequested()) {
    runner.Step();
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const app::CommandLine line = app::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    std::fprintf(stderr, "sos: %s\n%s", line.error.c_str(), app::CommandLine::Usage());
    return 2;
  }
  if (line.help) {
    std::fputs(app::CommandLine::Usage(), stdout);
    return 0;
  }
  if (!line.headless) {
    std::fprintf(stderr,
                 "sos: this build has no window yet; run the game with --headless (add --drive to script it)\n%s",
                 app::CommandLine::Usage());
    return 2;
  }
  const std::string assets = line.assetsDir.empty() ? app::DefaultAssetsFolder(argc > 0 ? argv[0] : nullptr)
                                                     : line.assetsDir;
  if (assets.empty()) {
    std::fprintf(stderr, "sos: no assets folder found; name one with --assets DIR\n");
    return 2;
  }
  if (!line.dataDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(line.dataDir, error);
    if (error) {
      std::fprintf(stderr, "sos: cannot use the data folder \"%s\": %s\n", line.dataDir.c_str(),
                   error.message().c_str());
      return 2;
    }
  }
  if (line.seed) game::GameRandom::Seed(*line.seed);

  app::LogBuffer log(line.drive, line.verbose);
  platform::HeadlessRunner::Options options;
  options.assetsDir = assets;
  options.dataDir = line.dataDir;
  platform::HeadlessRunner runner(options);
  game::RegisterGame(runner.GetEngine());
  std::string error;
  if (!runner.GetEngine().LoadSceneFolder("scene", &error)) {
    std::fprintf(stderr, "sos: the scene did not load: %s\n", error.c_str());
    return 1;
  }

  if (line.drive) {
    app::Driver driver(runner, log);
    driver.Run(std::cin, std::cout);
  } else {
    RunRealTime(runner);
  }
  runner.GetEngine().GetPrefs().Flush();
  return 0;
}
