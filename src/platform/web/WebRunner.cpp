#include "platform/web/WebRunner.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <system_error>

#include "engine/core/Log.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/store/PrefStore.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/VisualDigest.hpp"
#include "platform/web/WebDevice.hpp"
#include "platform/web/WebPage.hpp"

namespace platform::web {
namespace {

// A long stall (a hidden tab, a debugger) is one slow frame, not a jump over game events.
constexpr double kLongestFrame = 0.1;
// The longest the page sleeps with nothing to draw before it runs a frame anyway. Network reports
// wake it at once (the page's onNetworkEvent), so this only bounds how late a condition a routine
// waits for is seen.
constexpr int kIdleWaitMs = 250;

EM_BOOL OnAnimationFrame(double now, void* runner) {
  static_cast<WebRunner*>(runner)->RealTimeFrame(now);
  return EM_FALSE;  // one frame; the runner asks again when it wants another
}

// A hidden page gets no animation frames, but its timers still run (slowed to about one a
// second): there the frame runs from the timer, so the connection keeps answering its server.
void OnTimeout(void* runner) { static_cast<WebRunner*>(runner)->TimerFired(); }

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* runner) {
  if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  const int phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 0 : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? 1 : 2;
  static_cast<WebRunner*>(runner)->PagePointer(phase, static_cast<double>(event->targetX), static_cast<double>(event->targetY));
  return EM_TRUE;
}

// One finger taps as a mouse does; the others are ignored. Handling the touches keeps the page
// from scrolling or zooming under the game, and from making up mouse events of its own.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* runner) {
  static long finger = -1;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    const double x = static_cast<double>(touch.targetX);
    const double y = static_cast<double>(touch.targetY);
    auto& self = *static_cast<WebRunner*>(runner);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (finger >= 0) continue;
      finger = touch.identifier;
      self.PagePointer(0, x, y);
    } else if (touch.identifier == finger) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        self.PagePointer(1, x, y);
      } else {
        finger = -1;
        self.PagePointer(2, x, y);
      }
    }
  }
  return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void* runner) {
  auto& self = *static_cast<WebRunner*>(runner);
  const std::string key = event->key;
  if (key == "Escape" || key == "BrowserBack") {
    if (!event->repeat) self.PageBack();
    return EM_TRUE;
  }
  return EM_FALSE;
}

}  // namespace

WebRunner::WebRunner(Options options) : options_(std::move(options)) {
  auto device = std::make_unique<WebDevice>();
  device_ = device.get();
  engine::EngineOptions engineOptions;
  engineOptions.device = std::move(device);
  engineOptions.assetsDir = options_.assetsDir;
  engine_ = std::make_unique<engine::Engine>(std::move(engineOptions));
  engine_->gatherInput = [this](engine::Input& input) { Gather(input); };
  engine_->draw = [this] {
    DrawIfChanged();
    audio_.Update(engine_->GetAudio(), engine_->GetResources(), engine_->GetScene());
  };
  engine_->pollers.push_back([this] { netLoop_.Poll(); });
}

WebRunner::~WebRunner() {
  if (timeout_) emscripten_clear_timeout(timeout_);
  engine_.reset();
}

void WebRunner::Start() {
  const std::string fonts = options_.assetsDir + "/fonts/";
  sosw_start((fonts + "DejaVuSans.ttf").c_str(), (fonts + "DejaVuSans-Bold.ttf").c_str());
}

void WebRunner::Ready() {
  if (started_) return;
  started_ = true;
  const char* canvas = "#canvas";
  emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  lastFrame_ = emscripten_get_now();
  Redraw();
}

void WebRunner::Redraw() {
  mustDraw_ = true;
  WakeUp();
}

void WebRunner::WakeUp() {
  if (!started_ || device_->QuitRequested()) return;
  if (sosw_page_hidden()) {
    // No animation frames for a hidden page: a timer runs the frame (see OnTimeout).
    if (!timeout_) timeout_ = emscripten_set_timeout(OnTimeout, 0, this);
    return;
  }
  if (timeout_) {
    emscripten_clear_timeout(timeout_);
    timeout_ = 0;
  }
  if (frameRequested_) return;
  frameRequested_ = true;
  emscripten_request_animation_frame(OnAnimationFrame, this);
}

void WebRunner::Schedule() {
  const int idle = IdleWaitMs();
  if (idle == 0 && !sosw_page_hidden()) {
    WakeUp();
    return;
  }
  waitedMs_ = idle;
  timeout_ = emscripten_set_timeout(OnTimeout, idle, this);
}

void WebRunner::TimerFired() {
  timeout_ = 0;
  if (sosw_page_hidden()) RealTimeFrame(emscripten_get_now());
  else WakeUp();
}

void WebRunner::RealTimeFrame(double now) {
  const double begin = emscripten_get_now();
  frameRequested_ = false;
  if (timeout_) emscripten_clear_timeout(timeout_);
  timeout_ = 0;
  // The game clock keeps real time across an idle wait; only an unplanned stall is cut short.
  const double longest = kLongestFrame + waitedMs_ / 1000.0;
  const double delta = std::clamp((now - lastFrame_) / 1000.0, 0.0, longest);
  lastFrame_ = now;
  waitedMs_ = 0;
  Frame(delta);
  sosw_frame_timed(emscripten_get_now() - begin);
  Schedule();
}

void WebRunner::Frame(double seconds) {
  UpdateScreen();
  engine_->StepSeconds(seconds);
  FollowTextFocus();
  FollowStorage();
}

void WebRunner::Step() {
  Frame(options_.frameSeconds);
  lastFrame_ = emscripten_get_now();
}

void WebRunner::Advance(double seconds) {
  const auto end = engine_->clock.Now() + engine::Clock::FromSeconds(seconds);
  while (engine_->clock.Now() < end && !device_->QuitRequested()) Step();
}

void WebRunner::UpdateScreen() {
  double size[3] = {0, 0, 1};
  sosw_fit_canvas(size);
  const engine::Vec2 screen{static_cast<float>(size[0]), static_cast<float>(size[1])};
  if (screen.x != device_->ScreenSize().x || screen.y != device_->ScreenSize().y) mustDraw_ = true;
  device_->SetScreenSize(screen);
  pixelRatio_ = size[2] > 0 ? size[2] : 1.0;
}

engine::Vec2 WebRunner::FromPage(double x, double y) const {
  const engine::Vec2 screen = device_->ScreenSize();
  return {static_cast<float>(x * pixelRatio_), screen.y - static_cast<float>(y * pixelRatio_)};
}

void WebRunner::Gather(engine::Input& input) {
  liveTaken_ += static_cast<long>(live_.size());
  while (!live_.empty()) {
    auto action = std::move(live_.front());
    live_.pop_front();
    action(input);
  }
  // One scripted action per frame, so two taps are two frames apart as a person's would be.
  if (!scripted_.empty()) {
    auto action = std::move(scripted_.front());
    scripted_.pop_front();
    action(input);
  }
}

void WebRunner::Live(std::function<void(engine::Input&)> action) {
  live_.push_back(std::move(action));
  WakeUp();
}

void WebRunner::PagePointer(int phase, double x, double y) {
  const engine::Vec2 point = FromPage(x, y);
  if (phase == 0) Live([point](engine::Input& input) { input.PointerDown(point); });
  else if (phase == 1) Live([point](engine::Input& input) { input.PointerMoved(point); });
  else Live([point](engine::Input& input) { input.PointerUp(point); });
}

void WebRunner::PageBack() {
  Live([](engine::Input& input) { input.BackKey(); });
}
void WebRunner::PageType(const std::string& text) {
  Live([text](engine::Input& input) { input.TypeText(text); });
}
void WebRunner::PageBackspace() {
  Live([](engine::Input& input) { input.Backspace(); });
}
void WebRunner::PageSubmit() {
  Live([](engine::Input& input) { input.Submit(); });
}

void WebRunner::TapScreen(engine::Vec2 point) {
  scripted_.push_back([point](engine::Input& input) {
    input.PointerDown(point);
    input.PointerUp(point);
  });
}
void WebRunner::BackKey() {
  scripted_.push_back([](engine::Input& input) { input.BackKey(); });
}
void WebRunner::Type(const std::string& text) {
  scripted_.push_back([text](engine::Input& input) { input.TypeText(text); });
}
void WebRunner::Backspace(int count) {
  scripted_.push_back([count](engine::Input& input) {
    for (int i = 0; i < count; ++i) input.Backspace();
  });
}
void WebRunner::Submit() {
  scripted_.push_back([](engine::Input& input) { input.Submit(); });
}

// A real text field lies over the game's field being edited, so phones show their keyboard and
// desktops type into it; what is typed goes to the game and the field stays empty.
void WebRunner::FollowTextFocus() {
  const engine::InputField* focused = nullptr;
  for (const engine::InputField* field : engine_->GetScene().FindObjectsOfType<engine::InputField>())
    if (field->IsFocused()) focused = field;
  const auto* rect = focused ? focused->Owner().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) {
    if (fieldShown_) sosw_field(0, 0, 0, 0, 0, 1);
    fieldShown_ = false;
    return;
  }
  const engine::Vec2 screen = device_->ScreenSize();
  const engine::Rect box = rect->ScreenRect(screen);
  sosw_field(1, box.x, screen.y - box.y - box.height, box.width, box.height, static_cast<float>(pixelRatio_));
  fieldShown_ = true;
}

void WebRunner::Flush() {
  engine_->GetPrefs().Flush();
  sosw_storage_sync();
}

// The preference store writes its file at the end of a frame that changed it; the folder then goes
// back to IndexedDB (pictures written meanwhile go with it).
void WebRunner::FollowStorage() {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(engine_->GetPrefs().File(), ec);
  if (ec || written == prefsWritten_) return;
  prefsWritten_ = written;
  sosw_storage_sync();
}

bool WebRunner::InputThisFrame() const {
  const engine::Input& input = engine_->input;
  return input.PointerPressedThisFrame() || input.PointerReleasedThisFrame() || input.BackKeyPressedThisFrame() ||
         input.SubmitPressedThisFrame() || !input.TypedText().empty();
}

void WebRunner::DrawIfChanged() {
  drewThisFrame_ = false;
  const std::uint64_t digest = engine::VisualDigest::Of(engine_->GetScene(), device_->ScreenSize());
  if (!mustDraw_ && digest == drawnDigest_ && !InputThisFrame()) return;
  // A picture still decoding asks for the frame again (Redraw) once it is ready.
  mustDraw_ = !renderer_.Draw(engine_->GetScene(), device_->ScreenSize());
  drawnDigest_ = digest;
  drewThisFrame_ = true;
  ++drawnFrames_;
  sosw_frame_drawn(static_cast<double>(drawnFrames_), static_cast<double>(liveTaken_));
}

int WebRunner::IdleWaitMs() const {
  if (drewThisFrame_ || !live_.empty() || !scripted_.empty() ||
      engine::VisualDigest::Of(engine_->GetScene(), device_->ScreenSize()) != drawnDigest_)
    return 0;
  const engine::Clock::Micros due = engine_->scheduler.NextDue();
  const engine::Clock::Micros now = engine_->clock.Now();
  if (due <= now) return 0;
  if (due == engine::Scheduler::kNothingDue) return kIdleWaitMs;
  const engine::Clock::Micros ms = (due - now + 999) / 1000;
  return static_cast<int>(std::min<engine::Clock::Micros>(ms, kIdleWaitMs));
}

}  // namespace platform::web
