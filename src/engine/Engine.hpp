#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.hpp"
#include "engine/input/Input.hpp"
#include "engine/res/BindingTable.hpp"
#include "engine/res/ComponentRegistry.hpp"
#include "engine/routine/Clock.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

class Device;
class Resources;
class PrefStore;
class AudioSystem;

struct EngineOptions {
  std::unique_ptr<Device> device;  // required
  std::string assetsDir = "assets";
  // Folder of the preference store; empty means the device's persistent data folder.
  std::string dataDir;
};

// One running game: the clock, the input of the frame, the scene and everything it stands on.
// Exactly one exists at a time and is reachable through Current(); destroying it ends the run and
// leaves no process state behind. Each Step is one frame, in this order:
//   1. platform events become this frame's input (gatherInput);
//   2. network completions and events run (pollers);
//   3. interface clicks are dispatched, then Start and Update of the behaviours;
//   4. timed routines and invokes whose time has come resume;
//   5. LateUpdate (layout fitting, camera zoom);
//   6. draw; end-of-frame routines resume; deferred destroys happen; preference changes are saved.
class Engine {
 public:
  explicit Engine(EngineOptions options);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine* Current();

  Clock clock;
  Input input;
  Scheduler scheduler{clock};
  ComponentRegistry components;  // engine types registered at construction; the game adds its own
  BindingTable bindings;         // filled by the game before it loads its scene

  Device& GetDevice() const { return *device_; }
  Scene& GetScene() const { return *scene_; }
  Resources& GetResources() const { return *resources_; }
  PrefStore& GetPrefs() const { return *prefs_; }
  AudioSystem& GetAudio() const { return *audio_; }

  // Hooks the platform fills in.
  std::function<void(Input&)> gatherInput;
  std::vector<std::function<void()>> pollers;
  std::function<void()> draw;

  // Loads scene files (relative to the assets folder) into the scene as one batch: every object of
  // every file exists before the first Awake. Nothing is added when any file fails.
  // A failure gives the first error, naming the file and the object path.
  [[nodiscard]] base::Status<std::string> LoadScene(const std::string& file);
  [[nodiscard]] base::Status<std::string> LoadScenes(const std::vector<std::string>& files);
  // Every *.json directly in a folder of the assets, in name order.
  [[nodiscard]] base::Status<std::string> LoadSceneFolder(const std::string& folder);

  void Step(Clock::Micros delta);
  void StepSeconds(double seconds) { Step(Clock::FromSeconds(seconds)); }

 private:
  std::unique_ptr<Device> device_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<Scene> scene_;
};

}  // namespace engine
