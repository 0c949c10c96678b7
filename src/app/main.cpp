// sos: the game. It plays in a window; --headless runs it with no window, --drive scripts it, and
// --screenshot saves a deterministic picture of the window after some game time.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "AssetsFolder.hpp"
#include "CommandLine.hpp"
#include "Driver.hpp"
#include "RunnerDriveTarget.hpp"
#include "LogBuffer.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/store/PrefStore.hpp"
#include "game/GameRandom.hpp"
#include "game/GameRegistration.hpp"
#include "game/net/NetworkManager.hpp"
#include "platform/ads/ViewReport.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "platform/headless/HeadlessRunner.hpp"
#include "platform/sdl/SdlDevice.hpp"
#include "platform/sdl/SdlRunner.hpp"

namespace {

// Shared between the signal handler, which sets it, and the real-time loops, which poll it.
// Nothing resets it.
std::atomic<bool> stopRequested{false};

// Does nothing but set the flag, because very little else is allowed inside a signal handler.
void RequestStop(int) { stopRequested = true; }

// Without a driver the headless game runs in real time until it quits or the process is told to stop.
void RunRealTime(platform::HeadlessRunner& runner) {
  const auto frame = std::chrono::duration<double>(runner.FrameSeconds());
  auto next = std::chrono::steady_clock::now();
  // Both conditions are read once per frame, so a stop request takes effect after the current step
  // and its sleep.
  while (!stopRequested && !runner.Device().QuitRequested()) {
    runner.Step();
    // The deadline moves on from the previous deadline, not from the present time, so small delays
    // do not add up. With 20 ms frames, a first step of 50 ms passes the deadlines at 20 and 40;
    // the next steps run without sleeping until the deadline at 60 lies ahead again.
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
    std::this_thread::sleep_until(next);
  }
}

// Prints the reason itself, so callers only have to turn false into exit status 1.
bool LoadGame(engine::Engine& engine) {
  game::RegisterGame(engine);
  const auto loaded = engine.LoadSceneFolder("scene");
  if (loaded) return true;
  std::fprintf(stderr, "sos: the scene did not load: %s\n", loaded.error().c_str());
  return false;
}

// The commands of a drive file, answered on standard output. False when the file cannot be read.
bool RunDriveFile(app::Driver& driver, const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "sos: cannot read the drive file \"%s\"\n", file.c_str());
    return false;
  }
  driver.Run(in, std::cout);
  return true;
}

// Returns the process's exit status: 1 when the scene does not load, 2 when the drive file cannot
// be read, otherwise 0.
int RunHeadless(const app::CommandLine& line, const std::string& assets, app::LogBuffer& log) {
  platform::HeadlessRunner::Options options;
  options.assetsDir = assets;
  options.dataDir = line.dataDir;
  if (line.windowSizeGiven)
    options.screenSize = {static_cast<float>(line.windowWidth), static_cast<float>(line.windowHeight)};
  platform::HeadlessRunner runner(options);
  if (!LoadGame(runner.GetEngine())) return 1;
  // The target refers to the runner and the driver is built on the target, so this order of
  // declaration also makes them go away in the right order.
  app::RunnerDriveTarget<platform::HeadlessRunner> target(runner);
  app::Driver driver(target, log);
  // The file's commands run before those from standard input, through the same driver.
  if (!line.driveFile.empty() && !RunDriveFile(driver, line.driveFile)) return 2;
  // With a drive file alone, the game goes on in real time after the last command unless the file
  // asked to quit. With commands on standard input, it ends when that run returns.
  if (line.drive) driver.Run(std::cin, std::cout);
  else if (line.driveFile.empty() || !driver.QuitAsked()) RunRealTime(runner);
  runner.GetEngine().GetPrefs().Flush();
  return 0;
}

// A desktop names its display in the environment; without one (a server, a container, CI) no window can open.
bool HasDisplay() {
  // One non-empty variable is enough; one set to an empty string counts as missing.
  // SDL_VIDEODRIVER is included because it can select an SDL driver that needs no display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Returns 2 for a missing display or an unreadable drive file, and 1 when the window, the scene or
// the screenshot fails.
int RunWindow(const app::CommandLine& line, const std::string& assets, app::LogBuffer& log) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "sos: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n"
                         "  run the game without a window with: sos --headless --drive\n");
    return 2;
  }
  platform::sdl::SdlRunner::Options options;
  options.assetsDir = assets;
  options.dataDir = line.dataDir;
  options.windowWidth = line.windowWidth;
  options.windowHeight = line.windowHeight;
  options.safeArea = line.safeArea;
  platform::sdl::RendererChoice::Parse(line.renderer, options.renderer);
  // Scripted runs step simulated time as fast as they can; only play waits for the display.
  const bool scripted = line.drive || !line.driveFile.empty() || !line.screenshot.empty();
  options.vsync = !scripted;
  std::string error;
  auto runner = platform::sdl::SdlRunner::Create(options, &error);
  if (!runner) {
    std::fprintf(stderr, "sos: the window could not be opened: %s\n"
                         "  (run the game without a window with: sos --headless --drive)\n", error.c_str());
    return 1;
  }
  if (!LoadGame(runner->GetEngine())) return 1;

  app::RunnerDriveTarget<platform::sdl::SdlRunner> target(*runner);
  app::Driver driver(target, log);
  if (!line.driveFile.empty() && !RunDriveFile(driver, line.driveFile)) return 2;
  if (line.drive) driver.Run(std::cin, std::cout);
  int status = 0;
  if (!line.screenshot.empty()) {
    // Runs after any drive commands, so the picture shows the state they left plus this much game
    // time.
    runner->Advance(line.after);
    if (!runner->SaveScreenshot(line.screenshot, &error)) {
      std::fprintf(stderr, "sos: the screenshot \"%s\" was not saved: %s\n", line.screenshot.c_str(), error.c_str());
      // Only records the failure, so the preferences are still flushed below before the status is
      // returned.
      status = 1;
    }
  } else if (!line.drive && !driver.QuitAsked()) {
    // Reached only with no screenshot, no commands from standard input and no quit from a drive
    // file.
    runner->RunRealTime([] { return stopRequested.load(); });
    const auto figures = runner->LastRunFigures();
    // The frame count is a divisor below: 3 busy seconds over 600 frames are reported as 5 ms
    // each.
    if (figures.frames > 0 && figures.wallSeconds > 0)
      engine::Log::Debug("frames: " + std::to_string(figures.frames) + " (" + std::to_string(figures.presented) +
                         " drawn by the " + runner->RendererName() + " renderer) in " + std::to_string(figures.wallSeconds) +
                         " s, " + std::to_string(figures.busySeconds / static_cast<double>(figures.frames) * 1000.0) +
                         " ms of work each");
  }
  runner->GetEngine().GetPrefs().Flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const app::CommandLine line = app::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  // A bad command line wins over a request for help: usage then goes to standard error with status
  // 2, while plain help goes to standard output with status 0.
  if (!line.error.empty()) {
    std::fprintf(stderr, "sos: %s\n%s", line.error.c_str(), app::CommandLine::Usage());
    return 2;
  }
  if (line.help) {
    std::fputs(app::CommandLine::Usage(), stdout);
    return 0;
  }
  const std::string assets = line.assetsDir.empty() ? app::DefaultAssetsFolder(argc > 0 ? argv[0] : nullptr)
                                                     : line.assetsDir;
  if (assets.empty()) {
    std::fprintf(stderr, "sos: no assets folder found; name one with --assets DIR\n");
    return 2;
  }
  if (!line.dataDir.empty()) {
    std::error_code error;
    // Creates missing parents too, and a folder that already exists is no error. The error_code
    // form reports failure here instead of throwing.
    std::filesystem::create_directories(line.dataDir, error);
    if (error) {
      std::fprintf(stderr, "sos: cannot use the data folder \"%s\": %s\n", line.dataDir.c_str(),
                   error.message().c_str());
      return 2;
    }
  }
  // Tests whether a seed was given, not its value, so a seed of 0 counts. It is set before the
  // scene loads, so that loading already draws from the seeded sequence.
  if (line.seed) game::GameRandom::Seed(*line.seed);
  // Before the scene loads: the network manager picks its address when it starts.
  game::NetworkManager::serverOverride = line.server;
  platform::ads::ViewReport::SetNetworkUrl(line.adNetwork);
  // From here on these signals no longer end the process at once, which lets a real-time loop
  // finish and the preferences be flushed.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);

  // Lines are kept only when a driver will have commands to run; in plain play they would pile up
  // unread. Declared here, the log outlives the runner and driver made inside either call below.
  app::LogBuffer log(line.drive || !line.driveFile.empty(), line.verbose);
  return line.headless ? RunHeadless(line, assets, log) : RunWindow(line, assets, log);
}
