/*
 * Assembles a running game from its options, feeds scene files into it and advances it frame by
 * frame. A folder becomes a sorted list of files and then one batch of root objects, which the
 * scene receives only after the last file has loaded. Load failures are both logged here and
 * returned to the caller.
 */
#include "engine/Engine.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "engine/res/Resources.hpp"
#include "engine/res/SceneLoader.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/EventSystem.hpp"

namespace engine {
namespace {
Engine* gCurrent = nullptr;
constexpr const char* kPrefsFileName = "prefs.json";
}  // namespace

Engine* Engine::Current() { return gCurrent; }

Engine::Engine(EngineOptions options) : device_(std::move(options.device)) {
  RegisterEngineComponents(components);
  resources_ = std::make_unique<Resources>(options.assetsDir, components, bindings);
  // The installation's id is settled before anything is written to its data folder: a folder that
  // already holds files is taken for one used before the id was kept there.
  device_->DeviceUniqueIdentifier();
  // A folder named in the options wins over the device's. When both are empty no folder is made
  // and the store gets an empty file name.
  std::string dataDir = options.dataDir.empty() ? device_->PersistentDataPath() : options.dataDir;
  std::string prefsFile;
  if (!dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    prefsFile = (std::filesystem::path(dataDir) / kPrefsFileName).string();
  }
  prefs_ = std::make_unique<PrefStore>(prefsFile);
  audio_ = std::make_unique<AudioSystem>();
  scene_ = std::make_unique<Scene>(scheduler);
  // Set last, so Current() does not give out this engine before its members exist.
  gCurrent = this;
}

Engine::~Engine() {
  // The scene goes first: its OnDestroy handlers may still read resources and preferences.
  scene_.reset();
  // Flushed after the scene is gone, so preference changes made by its OnDestroy handlers are
  // included.
  if (prefs_) prefs_->Flush();
  if (gCurrent == this) gCurrent = nullptr;
}

base::Status<std::string> Engine::LoadScene(const std::string& file) { return LoadScenes({file}); }

base::Status<std::string> Engine::LoadScenes(const std::vector<std::string>& files) {
  std::vector<std::unique_ptr<GameObject>> roots;
  for (const auto& file : files) {
    // With assets folder "assets", "room.json" becomes "assets/room.json"; an absolute file name
    // replaces the assets folder altogether.
    const std::string path = (std::filesystem::path(resources_->AssetsDir()) / file).string();
    LoadResult result = LoadSceneFile(path, components, bindings);
    if (!result) {
      Log::Error("scene not loaded: " + result.error());
      // Leaving here frees the roots gathered from earlier files, which the scene has not seen
      // yet.
      return base::Fail(result.error());
    }
    for (auto& root : *result) roots.push_back(std::move(root));
  }
  scene_->AdoptRoots(std::move(roots));
  return {};
}

base::Status<std::string> Engine::LoadSceneFolder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  const auto dir = std::filesystem::path(resources_->AssetsDir()) / folder;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so an entry whose type cannot be read is skipped without ending the
    // scan.
    std::error_code typeError;
    if (it->is_regular_file(typeError) && it->path().extension() == ".json")
      files.push_back((std::filesystem::path(folder) / it->path().filename()).string());
  }
  if (ec || files.empty()) {
    const std::string message = "no scene files in " + dir.string();
    Log::Error("scene not loaded: " + message);
    return base::Fail(message);
  }
  // Directory iteration has no defined order. Names compare character by character, so "10.json"
  // loads before "2.json".
  std::sort(files.begin(), files.end());
  return LoadScenes(files);
}

void Engine::Step(Clock::Micros delta) {
  clock.BeginFrame(delta);
  input.BeginFrame();
  if (gatherInput) gatherInput(input);
  for (auto& poll : pollers) poll();
  // Must come before RunUpdate, so behaviours can already ask whether the interface took this
  // frame's release.
  input.SetReleaseTakenByInterface(DispatchPointer(*scene_, input, device_->ScreenSize()));
  scene_->RunUpdate();
  scheduler.RunRoutinePhase();
  scene_->RunLateUpdate();
  if (draw) draw();
  scheduler.RunEndOfFramePhase();
  scene_->FlushDestroyed();
  if (prefs_->Dirty()) prefs_->Flush();
}

}  // namespace engine
