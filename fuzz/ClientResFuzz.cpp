// libFuzzer target for the game's inbound dispatch (NetworkManager::Onres): the whole game on the
// headless platform with the real assets, at home as a signed-in guest, handed arbitrary "res"
// arguments with frames stepped between them. The input is a script, one step a line:
//   {...}     one "res" whose argument is this JSON object (the {"en","data"} envelope)
//   [...]     one "res" with these arguments, whatever their shape
//   ~<n>      n frames more (at most 600)
//   @<name>   the player taps the object at this path or of this name, when it exists
// Any other line is handed over as a single string argument. One frame runs after every step.
// Nothing may crash or throw out of the dispatch; UBSan and ASan watch the rest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "game/GameRegistration.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/profile/PlayerData.hpp"
#include "platform/headless/HeadlessRunner.hpp"

namespace {

using Json = nlohmann::ordered_json;

// Nothing listens here: whatever the game tries to reach fails at once.
constexpr const char* kNoServer = "http://127.0.0.1:9/";

std::filesystem::path DataFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("sos-res-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// One input's game, launched fresh so a crash replays from its input alone.
class Game {
 public:
  Game() {
    engine::ProcessState::ResetAll();
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    game::NetworkManager::serverOverride = kNoServer;
    std::error_code error;
    std::filesystem::remove_all(DataFolder(), error);
    std::filesystem::create_directories(DataFolder());
    platform::HeadlessRunner::Options options;
    options.assetsDir = SOS_ASSETS_DIR;
    options.dataDir = DataFolder().string();
    runner_ = std::make_unique<platform::HeadlessRunner>(options);
    game::RegisterGame(runner_->GetEngine());
    const auto loaded = runner_->GetEngine().LoadSceneFolder("scene");
    if (!loaded) {
      std::fprintf(stderr, "cannot load the scene: %s\n", loaded.error().c_str());
      std::abort();
    }
    // Through the launch screen, then signed in as a guest with the home screen in front.
    runner_->Advance(3.2);
    if (auto* login = runner_->Resolve("LoginCanvas/LoginPanel")) login->SetActive(false);
    game::PlayerData::_myid = "12";  // the user id of the seeds' messages
    game::PlayerData::ultType = "Guest";
    game::PlayerData::userName = "Ana";
    game::PlayerData::ppID = "7";
    game::PlayerData::myCoins = "1200";
    runner_->Step();
  }

  ~Game() {
    runner_.reset();
    engine::ProcessState::ResetAll();
    engine::Log::Reset();
  }

  void Run(std::string_view line) {
    if (line.empty()) return;
    if (line[0] == '~') {
      const long frames = std::strtol(std::string(line.substr(1)).c_str(), nullptr, 10);
      for (long i = 0; i < frames && i < 600; ++i) runner_->Step();
    } else if (line[0] == '@') {
      runner_->TapObject(line.substr(1));
    } else {
      Json value = Json::parse(line, nullptr, false);
      std::vector<Json> args;
      if (value.is_discarded()) {
        args.emplace_back(std::string(line));
      } else if (value.is_array()) {
        args.assign(value.begin(), value.end());
      } else {
        args.push_back(std::move(value));
      }
      if (auto* net = game::NetworkManager::instance.Get()) net->Onres(args);
    }
    runner_->Step();
  }

 private:
  std::unique_ptr<platform::HeadlessRunner> runner_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  Game game;
  std::size_t start = 0;
  int steps = 0;
  while (start < script.size() && steps++ < 100) {
    std::size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    game.Run(script.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
