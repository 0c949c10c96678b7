#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/core/ProcessState.hpp"
#include "engine/res/SceneLoader.hpp"
#include "game/present/PresentRegistration.hpp"
#include "game/profile/ProfileRegistration.hpp"
#include "platform/headless/HeadlessDevice.hpp"
#include "platform/headless/HeadlessRunner.hpp"
#include "support/TempDir.hpp"

namespace game::testing {

// A scratch folder for one test's persistent data, removed with the object.
class ScratchFolder {
 public:
  std::string Path() const { return folder_.Path().string(); }

 private:
  sos::test::TempDir folder_{"sos-profile-test"};
};

// A headless engine on the real assets with the profile and presentation components registered,
// into which a test adopts a small scene written inline. Process state is reset before the engine
// exists, so every test starts as a fresh process.
class ProfileWorld {
 public:
  explicit ProfileWorld(const std::string& dataDir = {}, bool resetProcess = true) {
    if (resetProcess) engine::ProcessState::ResetAll();
    platform::HeadlessRunner::Options options;
    options.assetsDir = SOS_ASSETS_DIR;
    options.dataDir = dataDir;
    runner = std::make_unique<platform::HeadlessRunner>(options);
    RegisterProfile(runner->GetEngine());
    RegisterPresent(runner->GetEngine());
  }

  engine::Engine& Engine() { return runner->GetEngine(); }
  engine::Scene& Scene() { return runner->GetScene(); }
  platform::HeadlessDevice& Device() { return runner->Device(); }

  // Adopts the objects of a scene text ({"objects": [...]}) as one batch; fails the test on error.
  void Load(const std::string& sceneText) {
    auto result = engine::LoadSceneText(sceneText, "test scene", Engine().components, Engine().bindings);
    ASSERT_TRUE(result.has_value()) << result.error();
    Scene().AdoptRoots(std::move(*result));
  }

  engine::GameObject* Find(std::string_view path) { return runner->Resolve(path); }
  template <class T>
  T* Get(std::string_view path) {
    auto* object = Find(path);
    return object ? object->GetComponent<T>() : nullptr;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runner->Step();
  }
  void Advance(double seconds) { runner->Advance(seconds); }
  double Now() { return Engine().clock.NowSeconds(); }

  std::unique_ptr<platform::HeadlessRunner> runner;
};

}  // namespace game::testing
