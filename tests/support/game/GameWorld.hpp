#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameRegistration.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/shell/GameController.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "platform/headless/HeadlessRunner.hpp"
#include "support/ScriptedServer.hpp"
#include "support/TempDir.hpp"

namespace gametest {

// The whole game on the headless platform: the real scene from the assets folder, a fresh process
// state, and a data folder of its own that outlives one run, so a test can start the game again on
// the same device (Restart). Log lines are collected instead of printed. The game talks to a
// scripted server of its own (`server`), which answers reachability checks and nothing else
// until a test scripts it.
class GameWorld {
 public:
  struct Line {
    engine::LogLevel level;
    std::string text;
  };

  GameWorld() : dataDir_(dataFolder_.Path()) {}
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;
  ~GameWorld() {
    runner_.reset();
    engine::ProcessState::ResetAll();
    engine::Log::Reset();
  }

  // A fresh process on this world's device: process state reset, the game registered, the scene
  // loaded (its objects created), no frame run yet.
  void Launch() {
    if (runner_) runner_->GetEngine().GetPrefs().Flush();
    runner_.reset();
    engine::ProcessState::ResetAll();
    // After the reset, which puts the default log back.
    engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      lines.push_back({level, std::string(text)});
    });
    game::NetworkManager::serverOverride = server.Url();
    if (beforeLaunch) beforeLaunch();
    platform::HeadlessRunner::Options options;
    options.assetsDir = SOS_ASSETS_DIR;
    options.dataDir = dataDir_.string();
    runner_ = std::make_unique<platform::HeadlessRunner>(options);
    game::RegisterGame(runner_->GetEngine());
    const auto loaded = runner_->GetEngine().LoadSceneFolder("scene");
    ASSERT_TRUE(loaded) << loaded.error();
  }

  // Launch, then play through the launch screen into login or home.
  void LaunchToFirstScreen() {
    Launch();
    Advance(3.2);
  }

  platform::HeadlessRunner& Runner() { return *runner_; }
  engine::Engine& Engine() { return runner_->GetEngine(); }
  platform::HeadlessDevice& Device() { return runner_->Device(); }
  engine::PrefStore& Prefs() { return runner_->GetEngine().GetPrefs(); }
  game::GameController& Shell() {
    game::GameController* shell = game::GameController::gcInstance.Get();
    EXPECT_NE(shell, nullptr);
    return *shell;
  }

  void Step() { runner_->Step(); }
  void Advance(double seconds) { runner_->Advance(seconds); }
  // Frames until `done` holds (true) or `seconds` of game time have passed (false). While the
  // network is busy the frames take real time, so a server's answer can arrive meanwhile.
  bool AdvanceUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const double end = Engine().clock.NowSeconds() + seconds;
    while (!done()) {
      if (Engine().clock.NowSeconds() >= end) return false;
      Step();
    }
    return true;
  }

  engine::GameObject* Find(std::string_view path) {
    engine::GameObject* object = runner_->Resolve(path);
    EXPECT_NE(object, nullptr) << "no object at " << path;
    return object;
  }
  bool Shown(std::string_view path) {
    engine::GameObject* object = Find(path);
    return object && object->ActiveSelf();
  }
  bool Visible(std::string_view path) {
    engine::GameObject* object = Find(path);
    return object && object->ActiveInHierarchy();
  }
  std::string TextOf(std::string_view path) {
    engine::GameObject* object = Find(path);
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    EXPECT_NE(text, nullptr) << path << " has no text";
    return text ? text->text : std::string();
  }

  // A player's tap on the centre of the object, then the frame that delivers it.
  void Tap(std::string_view path) {
    std::string error;
    ASSERT_TRUE(runner_->TapObject(path, &error)) << error;
    Step();
  }
  void BackKey() {
    runner_->BackKey();
    Step();
  }
  // Runs a scene operation the way its button would (sender: the shell's object).
  void Call(std::string_view operation, std::string_view argument = {}) {
    const auto* bound = Engine().bindings.Find(operation);
    ASSERT_NE(bound, nullptr) << "no operation " << operation;
    (*bound)(*Find("GameController"), argument);
  }

  std::vector<std::string> LinesAt(engine::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.level == level) out.push_back(line.text);
    return out;
  }

  std::vector<Line> lines;
  sos::test::ScriptedServer server;
  // Runs after the process state is reset and before the game is created (install stand-ins here).
  std::function<void()> beforeLaunch;

 private:
  sos::test::TempDir dataFolder_{"sos-shell-test"};
  std::filesystem::path dataDir_;
  std::unique_ptr<platform::HeadlessRunner> runner_;
};

}  // namespace gametest
