#include "platform/sdl/SdlRunner.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/Resources.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/VisualDigest.hpp"
#include "platform/net/NetLoop.hpp"
#include "platform/sdl/AudioPlayer.hpp"
#include "platform/sdl/EventTranslator.hpp"
#include "platform/sdl/Renderer.hpp"
#include "platform/sdl/RendererChoice.hpp"
#include "platform/sdl/SdlPictureService.hpp"
#include "platform/sdl/SdlDevice.hpp"
#include "platform/sdl/SdlHandles.hpp"
#include "platform/sdl/SdlLibraries.hpp"

namespace platform::sdl {
namespace {

// A long stall (a debugger, a dragged window) is one slow frame, not a jump over game events.
constexpr double kLongestFrame = 0.1;
// Without vsync, or with a display that ignores it, frames are paced to about this rate.
constexpr double kPacedFrame = 1.0 / 60.0;
// How long a hidden window sleeps on the event queue before the game gets a frame anyway, so
// timers and the network keep going.
constexpr int kHiddenWaitMs = 250;
// The longest a window with nothing to draw sleeps before it runs a frame anyway: the network is
// polled in frames, so this bounds how late a server message shows. Conditions a routine waits
// for are checked at the same rate then.
constexpr int kIdleWaitMs = 50;

using SteadyClock = std::chrono::steady_clock;

std::vector<std::string> FontFolders(const std::string& assetsDir) {
  std::vector<std::string> folders;
  const std::filesystem::path assets(assetsDir);
  folders.push_back((assets / "fonts").string());
  if (char* base = SDL_GetBasePath()) {
    const std::filesystem::path exe(base);
    SDL_free(base);
    folders.push_back((exe / "assets" / "fonts").string());
    folders.push_back((exe.parent_path().parent_path() / "assets" / "fonts").string());
  }
  folders.push_back("/usr/share/fonts/truetype/dejavu");
  return folders;
}

}  // namespace

struct SdlRunner::Impl {
  Options options;
  SdlLibraries libraries;  // first in, last out: everything below needs SDL running
  NetLoop netLoop;         // outlives the game, whose sockets run on it
  WindowHandle window;
  RendererHandle sdlRenderer;
  std::unique_ptr<Renderer> renderer;
  // Downloaded pictures reach the window's textures through this; detached when the window goes.
  std::shared_ptr<SdlPictureService> pictures;
  std::unique_ptr<AudioPlayer> audio;
  EventTranslator events;
  SdlDevice* device = nullptr;  // owned by the engine
  std::unique_ptr<engine::Engine> engine;
  std::deque<std::function<void(engine::Input&)>> pending;
  bool hidden = false;
  bool textInput = false;
  bool pacedFrame = false;
  SteadyClock::time_point frameStart;
  Figures figures;

  // ---- drawing only what changed ----
  bool mustDraw = true;            // the first frame, and after the window was exposed or resized
  bool drewThisFrame = false;
  std::uint64_t drawnDigest = 0;   // of the scene as last drawn
  long presented = 0;

  ~Impl() {
    if (pictures) {
      pictures->Detach();
      if (pictures::PictureService::Current() == pictures.get()) pictures::PictureService::Install(nullptr);
    }
  }

  void UpdateScreen() {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window.get(), &windowWidth, &windowHeight);
    const engine::Vec2 drawable = renderer->OutputSize();
    events.SetMapping(ScreenMapping({static_cast<float>(windowWidth), static_cast<float>(windowHeight)}, drawable));
    device->SetScreenSize(drawable);
  }

  void Gather(engine::Input& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (events.Translate(event, input)) {
        case EventTranslator::WindowChange::Quit: device->Quit(); break;
        case EventTranslator::WindowChange::Resized:
          UpdateScreen();
          mustDraw = true;
          break;
        case EventTranslator::WindowChange::Hidden: hidden = true; break;
        case EventTranslator::WindowChange::Shown:
          hidden = false;
          mustDraw = true;
          break;
        case EventTranslator::WindowChange::None: break;
      }
    }
    // One scripted action per frame, so two taps are two frames apart as a person's would be.
    if (!pending.empty()) {
      auto action = std::move(pending.front());
      pending.pop_front();
      action(input);
    }
  }

  // The text input of the desktop (and an on-screen keyboard where there is one) runs only while a
  // field is being edited, so keys typed elsewhere never turn into text.
  void FollowTextFocus() {
    bool focused = false;
    for (const engine::InputField* field : engine->GetScene().FindObjectsOfType<engine::InputField>())
      focused = focused || field->IsFocused();
    if (focused == textInput) return;
    textInput = focused;
    if (focused) SDL_StartTextInput();
    else SDL_StopTextInput();
  }

  void Draw() {
    DrawIfChanged();
    audio->Update(engine->GetAudio(), engine->GetResources(), engine->GetScene());
  }

  void Frame(double seconds) {
    UpdateScreen();
    engine->StepSeconds(seconds);
    FollowTextFocus();
    PresentIfDrawn();
  }

  // ---- drawing only what changed ----
  std::uint64_t Digest() const { return engine::VisualDigest::Of(engine->GetScene(), device->ScreenSize()); }

  // Input is drawn even when nothing seems to change: it is rare, and a tap should never be missed.
  bool InputThisFrame() const {
    const engine::Input& input = engine->input;
    return input.PointerPressedThisFrame() || input.PointerReleasedThisFrame() || input.BackKeyPressedThisFrame() ||
           input.SubmitPressedThisFrame() || !input.TypedText().empty();
  }

  void DrawIfChanged() {
    drewThisFrame = false;
    const std::uint64_t digest = Digest();
    if (!mustDraw && digest == drawnDigest && !InputThisFrame()) return;
    renderer->Draw(engine->GetScene());
    drawnDigest = digest;
    mustDraw = false;
    drewThisFrame = true;
  }

  void PresentIfDrawn() {
    if (!drewThisFrame) return;
    SDL_RenderPresent(sdlRenderer.get());
    ++presented;
  }

  // After a frame: how long the loop may sleep before the next one, in milliseconds. Zero while
  // anything moves: a frame was just drawn (the next may differ too), the end of the frame changed
  // the scene after drawing, a scripted action waits, or a routine wants the very next frame.
  int IdleWaitMs() const {
    if (drewThisFrame || !pending.empty() || Digest() != drawnDigest) return 0;
    const engine::Clock::Micros due = engine->scheduler.NextDue();
    const engine::Clock::Micros now = engine->clock.Now();
    if (due <= now) return 0;
    if (due == engine::Scheduler::kNothingDue) return kIdleWaitMs;
    // Rounded up, so the wake-up is not a hair before the time it waits for.
    const engine::Clock::Micros ms = (due - now + 999) / 1000;
    return static_cast<int>(std::min<engine::Clock::Micros>(ms, kIdleWaitMs));
  }
};

std::unique_ptr<SdlRunner> SdlRunner::Create(Options options, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (!impl->libraries.Start(error)) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Touches are handled as fingers; the mouse events SDL would make up from them are not needed.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  impl->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.windowWidth, options.windowHeight,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!impl->window) {
    if (error) *error = std::string("the window could not be opened: ") + SDL_GetError();
    return nullptr;
  }
  impl->sdlRenderer = RendererChoice::Create(impl->window.get(), options.renderer, options.vsync, error);
  if (!impl->sdlRenderer) return nullptr;
  SDL_StopTextInput();
  impl->renderer = std::make_unique<Renderer>(impl->sdlRenderer.get(), TextCache::FindFonts(FontFolders(options.assetsDir)));
  impl->pictures = std::make_shared<SdlPictureService>(&impl->renderer->Textures());
  pictures::PictureService::Install(impl->pictures);
  impl->audio = std::make_unique<AudioPlayer>();

  SdlDevice::Options deviceOptions;
  deviceOptions.dataDir = options.dataDir;
  deviceOptions.safeArea = options.safeArea;
  auto device = std::make_unique<SdlDevice>(deviceOptions);
  impl->device = device.get();
  engine::EngineOptions engineOptions;
  engineOptions.device = std::move(device);
  engineOptions.assetsDir = options.assetsDir;
  engineOptions.dataDir = options.dataDir;
  impl->engine = std::make_unique<engine::Engine>(std::move(engineOptions));
  impl->UpdateScreen();
  Impl* raw = impl.get();
  impl->engine->gatherInput = [raw](engine::Input& input) { raw->Gather(input); };
  impl->engine->draw = [raw] { raw->Draw(); };
  // Fixed scripted frames are paced like headless ones while the network is busy; real-time frames
  // already take real time.
  impl->engine->pollers.push_back([raw] {
    if (raw->pacedFrame)
      raw->netLoop.PollFrame(raw->frameStart, std::chrono::microseconds(raw->engine->clock.DeltaMicros()));
    else
      raw->netLoop.Poll();
  });
  return std::unique_ptr<SdlRunner>(new SdlRunner(std::move(impl)));
}

SdlRunner::SdlRunner(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlRunner::~SdlRunner() {
  // The game goes before the window it draws in.
  if (impl_) impl_->engine.reset();
}

engine::Engine& SdlRunner::GetEngine() { return *impl_->engine; }
SdlDevice& SdlRunner::Device() { return *impl_->device; }
TextureCache& SdlRunner::Textures() { return impl_->renderer->Textures(); }
double SdlRunner::FrameSeconds() const { return impl_->options.frameSeconds; }
SdlRunner::Figures SdlRunner::LastRunFigures() const { return impl_->figures; }
long SdlRunner::PresentedFrames() const { return impl_->presented; }
int SdlRunner::IdleMilliseconds() const { return impl_->IdleWaitMs(); }

std::string SdlRunner::RendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(impl_->sdlRenderer.get(), &info) != 0 || !info.name) return {};
  return info.name;
}

void SdlRunner::Step() {
  impl_->pacedFrame = true;
  impl_->frameStart = SteadyClock::now();
  impl_->Frame(impl_->options.frameSeconds);
  impl_->pacedFrame = false;
}

void SdlRunner::Advance(double seconds) {
  engine::Engine& engine = *impl_->engine;
  const auto end = engine.clock.Now() + engine::Clock::FromSeconds(seconds);
  while (engine.clock.Now() < end && !impl_->device->QuitRequested()) Step();
}

long SdlRunner::RunRealTime(const std::function<bool()>& stop) {
  Impl& impl = *impl_;
  impl.figures = {};
  const long presentedBefore = impl.presented;
  const auto start = SteadyClock::now();
  auto last = start;
  int idleMs = 0;
  while (!impl.device->QuitRequested() && !(stop && stop())) {
    // A hidden window draws nothing anyone sees, and a still one has nothing new to show: sleep on
    // the event queue instead of spinning. Any event ends the sleep at once.
    int waitedMs = 0;
    if (impl.hidden) waitedMs = kHiddenWaitMs;
    else if (idleMs > 0) waitedMs = idleMs;
    if (waitedMs > 0) SDL_WaitEventTimeout(nullptr, waitedMs);
    const auto begin = SteadyClock::now();
    // The game clock keeps real time across a sleep; only an unplanned stall is cut short.
    const double longest = kLongestFrame + waitedMs / 1000.0;
    const double delta = std::min(std::chrono::duration<double>(begin - last).count(), longest);
    last = begin;
    impl.Frame(delta);
    idleMs = impl.IdleWaitMs();
    const double busy = std::chrono::duration<double>(SteadyClock::now() - begin).count();
    impl.figures.busySeconds += busy;
    ++impl.figures.frames;
    // Vsync normally paces the loop inside present; this catches drivers that ignore it, and
    // paces the frames that present nothing.
    if (!impl.hidden && idleMs == 0 && busy < kPacedFrame)
      SDL_Delay(static_cast<Uint32>((kPacedFrame - busy) * 1000.0));
  }
  impl.figures.presented = impl.presented - presentedBefore;
  impl.figures.wallSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  return impl.figures.frames;
}

void SdlRunner::TapScreen(engine::Vec2 point) {
  impl_->pending.push_back([point](engine::Input& input) {
    input.PointerDown(point);
    input.PointerUp(point);
  });
}

void SdlRunner::BackKey() {
  impl_->pending.push_back([](engine::Input& input) { input.BackKey(); });
}

void SdlRunner::Type(const std::string& text) {
  impl_->pending.push_back([text](engine::Input& input) { input.TypeText(text); });
}

void SdlRunner::Backspace(int count) {
  impl_->pending.push_back([count](engine::Input& input) {
    for (int i = 0; i < count; ++i) input.Backspace();
  });
}

void SdlRunner::Submit() {
  impl_->pending.push_back([](engine::Input& input) { input.Submit(); });
}

bool SdlRunner::SaveScreenshot(const std::string& file, std::string* error) {
  impl_->UpdateScreen();
  impl_->renderer->Draw(impl_->engine->GetScene());
  const bool saved = impl_->renderer->SavePng(file, error);
  SDL_RenderPresent(impl_->sdlRenderer.get());
  // What is on the screen now is the scene as it stands.
  impl_->drawnDigest = impl_->Digest();
  impl_->mustDraw = false;
  return saved;
}

}  // namespace platform::sdl
