#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.hpp"
#include "platform/sdl/RendererChoice.hpp"

namespace platform::sdl {

class SdlDevice;
class TextureCache;

// Runs the engine in a real window: it opens SDL (video, images, fonts, sound), owns the window,
// its renderer and the mixer, and fills the engine's frame hooks (events to input, draw, sound).
// Two clocks: RunRealTime steps by the wall clock with vsync; Step and Advance take fixed steps of
// simulated time, for screenshots and scripted runs that must come out the same every time. Input can also be queued from a script, one action per
// frame, through the same path as a player's. It knows nothing of the game.
// A frame is drawn and presented only when what it shows has changed (see engine::VisualDigest),
// when it carries input, or when the window was exposed or resized. Between such frames
// RunRealTime sleeps on the event queue until an event comes, the next routine or invoke is due, or
// a short bound passes (so network events still show promptly); the game clock keeps real time.
class SdlRunner {
 public:
  struct Options {
    std::string assetsDir = "assets";
    std::string dataDir;                          // empty: the device's data folder
    int windowWidth = 405;                        // points
    int windowHeight = 720;
    std::optional<engine::Rect> safeArea;          // pixels, lower-left origin
    bool vsync = true;                             // off for scripted runs, which need no pacing
    std::string title = "SOS Quorvel";
    double frameSeconds = 1.0 / 60.0;              // of a fixed step
    // Which SDL renderer draws. Automatic takes the accelerated one unless it turns out to be a
    // software GL (llvmpipe and the like, where there is no GPU), which costs more than SDL's own
    // software renderer; the other two force a choice.
    RendererKind renderer = RendererKind::Automatic;
  };

  // Null with a message when SDL, the window or the renderer cannot be had.
  static std::unique_ptr<SdlRunner> Create(Options options, std::string* error);
  ~SdlRunner();
  SdlRunner(const SdlRunner&) = delete;
  SdlRunner& operator=(const SdlRunner&) = delete;

  engine::Engine& GetEngine();
  SdlDevice& Device();
  TextureCache& Textures();
  double FrameSeconds() const;

  // Until the game quits, the window is closed or `stop` says so; returns the frame count.
  long RunRealTime(const std::function<bool()>& stop = {});
  void Step();                   // one fixed frame
  void Advance(double seconds);  // fixed frames until at least that much game time has passed

  // Queued for the next frames, one per frame.
  void TapScreen(engine::Vec2 screenPoint);
  void BackKey();
  void Type(const std::string& text);
  void Backspace(int count);  // `count` presses of the backspace key, in one frame
  void Submit();

  // Draws the scene as it is now and saves it as PNG, without advancing the game.
  bool SaveScreenshot(const std::string& file, std::string* error);

  // Figures of the last RunRealTime, for the curious: average frame work and wall time, seconds.
  struct Figures {
    long frames = 0;
    long presented = 0;  // frames drawn and shown
    double busySeconds = 0;
    double wallSeconds = 0;
  };
  Figures LastRunFigures() const;

  // Frames drawn and presented since the window opened, by any clock (screenshots not counted).
  long PresentedFrames() const;
  // How long RunRealTime would now sleep before the next frame, in milliseconds: 0 while anything
  // moves or waits for the next frame, else until the next routine or invoke is due, at most a
  // short bound.
  int IdleMilliseconds() const;
  // The SDL renderer in use ("software", "opengl", ...).
  std::string RendererName() const;

 private:
  struct Impl;
  explicit SdlRunner(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
