#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.hpp"
#include "platform/net/NetLoop.hpp"

namespace platform {

class HeadlessDevice;

// Runs the engine with no window: a fixed screen, a simulated clock stepped in whole frames, and
// input injected by the caller. Tests, bots and the game's --drive mode use it. Injected input is
// delivered in the next frame through the same input path the real platform fills, so a tap goes
// through the interface dispatch and the behaviours' pointer checks exactly like a player's.
// The network is real: while an operation is in flight (a NetLoop::Busy token lives) a frame lasts
// at least its simulated length in real time, waiting on the network loop; otherwise it is instant.
class HeadlessRunner {
 public:
  struct Options {
    std::string assetsDir = "assets";
    std::string dataDir;              // preference store and persistent data; empty: memory only
    engine::Vec2 screenSize{720.f, 1280.f};
    double frameSeconds = 1.0 / 60.0;
  };

  explicit HeadlessRunner(Options options);
  ~HeadlessRunner();

  engine::Engine& GetEngine() { return *engine_; }
  engine::Scene& GetScene() { return engine_->GetScene(); }
  HeadlessDevice& Device() { return *device_; }
  NetLoop& Net() { return *netLoop_; }
  double FrameSeconds() const { return frameSeconds_; }

  [[nodiscard]] base::Status<std::string> LoadScene(const std::string& file);

  void Step();                        // one frame
  void Advance(double seconds);       // whole frames until at least `seconds` have passed
  void StepFor(double seconds) { Advance(seconds); }

  // Queued for the next frame.
  void TapScreen(engine::Vec2 screenPoint);
  // Taps the centre of an object: its screen rectangle for an interface object, the camera's view
  // of its position for a world object. False when the object does not exist or cannot be placed.
  bool TapObject(std::string_view path, std::string* error = nullptr);
  void BackKey();
  void Type(const std::string& text);
  void Backspace(int count);  // `count` presses of the backspace key, in one frame
  void Submit();

  // An absolute path of names from a root ("Canvas/Panel/Button"), a bare name (the first object
  // of that name anywhere) or "#TAG" (the first active object with that tag). Null when none.
  engine::GameObject* Resolve(std::string_view path) const;
  // Where the centre of an object appears on the screen, in pixels.
  std::optional<engine::Vec2> ScreenPointOf(const engine::GameObject& object) const;

 private:
  void Gather(engine::Input& input);

  HeadlessDevice* device_ = nullptr;  // owned by the engine
  std::unique_ptr<NetLoop> netLoop_;  // before the engine: outlives the sockets the game runs on it
  std::unique_ptr<engine::Engine> engine_;
  std::chrono::steady_clock::time_point frameStart_;
  double frameSeconds_;
  std::deque<std::function<void(engine::Input&)>> pending_;
};

}  // namespace platform
