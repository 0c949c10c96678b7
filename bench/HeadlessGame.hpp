#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Log.hpp"
#include "game/GameRegistration.hpp"
#include "platform/headless/HeadlessRunner.hpp"

namespace bench {

// The whole game on the headless platform with the real scene, its log silenced, for the benchmarks
// that measure the game's own main-thread work. Null (with a line naming `program`) when the scene
// does not load. No frame has run yet.
inline std::unique_ptr<platform::HeadlessRunner> StartHeadlessGame(const char* program) {
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  platform::HeadlessRunner::Options options;
  options.assetsDir = SOS_ASSETS_DIR;
  auto runner = std::make_unique<platform::HeadlessRunner>(options);
  game::RegisterGame(runner->GetEngine());
  const auto loaded = runner->GetEngine().LoadSceneFolder("scene");
  if (!loaded) {
    std::fprintf(stderr, "%s: the scene did not load: %s\n", program, loaded.error().c_str());
    return nullptr;
  }
  return runner;
}

}  // namespace bench
