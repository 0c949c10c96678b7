/*
 * Wires an engine to a HeadlessDevice and a NetLoop, then drives it one frame per Step. Taps, keys
 * and text are not applied when called: each becomes a function in pending_, and the engine's
 * gatherInput hook runs one of them per frame. TapObject goes through Resolve and ScreenPointOf
 * before it queues a plain screen tap. A caller therefore queues input first and then steps, once
 * for each queued action.
 */
#include "platform/headless/HeadlessRunner.hpp"

#include "engine/scene/Camera.hpp"
#include "engine/scene/RectTransform.hpp"
#include "platform/headless/HeadlessDevice.hpp"

namespace platform {

HeadlessRunner::HeadlessRunner(Options options)
    : netLoop_(std::make_unique<NetLoop>()), frameSeconds_(options.frameSeconds) {
  auto device = std::make_unique<HeadlessDevice>();
  device->screenSize = options.screenSize;
  device->safeArea = {0.f, 0.f, options.screenSize.x, options.screenSize.y};
  if (!options.dataDir.empty()) device->dataPath = options.dataDir;
  // The raw pointer is taken before the move below hands ownership to the engine, so device_ is
  // valid only while engine_ lives.
  device_ = device.get();
  engine::EngineOptions engineOptions;
  engineOptions.device = std::move(device);
  engineOptions.assetsDir = options.assetsDir;
  engineOptions.dataDir = options.dataDir;
  engine_ = std::make_unique<engine::Engine>(std::move(engineOptions));
  engine_->gatherInput = [this](engine::Input& input) { Gather(input); };
  // The poller measures from frameStart_, which Step sets before the engine runs its frame.
  engine_->pollers.push_back([this] {
    netLoop_->PollFrame(frameStart_, std::chrono::microseconds(engine_->clock.DeltaMicros()));
  });
}

HeadlessRunner::~HeadlessRunner() {
  // The game's sockets and requests go before the loop they run on.
  engine_.reset();
}

base::Status<std::string> HeadlessRunner::LoadScene(const std::string& file) { return engine_->LoadScene(file); }

void HeadlessRunner::Step() {
  frameStart_ = std::chrono::steady_clock::now();
  engine_->StepSeconds(frameSeconds_);
}

void HeadlessRunner::Advance(double seconds) {
  // The end is fixed once, before stepping: with frames of 1/60 s, Advance(0.04) runs three,
  // starting at about 0, 0.017 and 0.033.
  const auto end = engine_->clock.Now() + engine::Clock::FromSeconds(seconds);
  // Do at least the frames whose start lies before the end; a zero advance still runs nothing.
  while (engine_->clock.Now() < end) Step();
}

void HeadlessRunner::Gather(engine::Input& input) {
  // One injected action per frame, so two taps are two frames apart as a person's would be.
  if (pending_.empty()) return;
  // Taken off the queue before it runs, so an action that queues another leaves it for a later
  // frame.
  auto action = std::move(pending_.front());
  pending_.pop_front();
  action(input);
}

void HeadlessRunner::TapScreen(engine::Vec2 point) {
  pending_.push_back([point](engine::Input& input) {
    input.PointerDown(point);
    input.PointerUp(point);
  });
}

void HeadlessRunner::BackKey() {
  pending_.push_back([](engine::Input& input) { input.BackKey(); });
}

void HeadlessRunner::Type(const std::string& text) {
  pending_.push_back([text](engine::Input& input) { input.TypeText(text); });
}

void HeadlessRunner::Backspace(int count) {
  pending_.push_back([count](engine::Input& input) {
    for (int i = 0; i < count; ++i) input.Backspace();
  });
}

void HeadlessRunner::Submit() {
  pending_.push_back([](engine::Input& input) { input.Submit(); });
}

engine::GameObject* HeadlessRunner::Resolve(std::string_view path) const {
  engine::Scene& scene = engine_->GetScene();
  if (path.empty()) return nullptr;
  if (path.front() == '#') return scene.FindWithTag(path.substr(1));
  if (path.find('/') != std::string_view::npos) return scene.FindPath(path);
  return scene.Find(path);
}

std::optional<engine::Vec2> HeadlessRunner::ScreenPointOf(const engine::GameObject& object) const {
  const engine::Vec2 screen = device_->ScreenSize();
  if (const auto* rect = object.GetComponent<engine::RectTransform>()) {
    const engine::Rect r = rect->ScreenRect(screen);
    // Only a rectangle empty in both directions has no place; one at x 100, y 40, sized 200 by 60,
    // gives (200, 70).
    if (r.width <= 0.f && r.height <= 0.f) return std::nullopt;
    return engine::Vec2{r.x + r.width / 2.f, r.y + r.height / 2.f};
  }
  const auto* camera = engine_->GetScene().FindObjectOfType<engine::Camera>();
  if (!camera) return std::nullopt;
  return camera->WorldToScreen(object.transform.Position(), screen);
}

bool HeadlessRunner::TapObject(std::string_view path, std::string* error) {
  const engine::GameObject* object = Resolve(path);
  if (!object) {
    if (error) *error = "no object at \"" + std::string(path) + "\"";
    return false;
  }
  const auto point = ScreenPointOf(*object);
  if (!point) {
    // Appended: g++ 12 in Release warns falsely (-Wrestrict) on "literal" + std::string&&.
    if (error) *error = std::string(1, '"').append(path).append("\" has no place on the screen");
    return false;
  }
  // The point is worked out now, not on delivery: if the object moves while earlier actions drain,
  // the tap still lands at the old place.
  TapScreen(*point);
  return true;
}

}  // namespace platform
