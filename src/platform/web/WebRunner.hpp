#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "platform/net/NetLoop.hpp"
#include "platform/web/CanvasRenderer.hpp"
#include "platform/web/WebAudio.hpp"

namespace platform::web {

class WebDevice;

// Runs the engine in a browser page. The browser drives the frames: while anything moves or waits
// for the next frame the runner asks for an animation frame, otherwise it sleeps on a timer until
// the next routine is due (at most a short bound, so network events still show promptly) or until
// input arrives; it never blocks. A frame is drawn only when what it shows changed (see
// engine::VisualDigest), carries input, or the page resized. Mouse, touch (one finger taps as a
// mouse does, and the page neither scrolls nor zooms) and keys reach the engine in the next frame.
// The data folder lives in IndexedDB: it is read before the game starts and written back after
// every change of the preferences and when the page is hidden.
// Scripted runs (the page's driver) step fixed frames of simulated time through Step and Advance,
// with input queued one action per frame, as the headless runner does. It knows nothing of the game.
class WebRunner {
 public:
  struct Options {
    std::string assetsDir = "/assets";
    double frameSeconds = 1.0 / 60.0;  // of a fixed step
  };

  explicit WebRunner(Options options);
  ~WebRunner();
  WebRunner(const WebRunner&) = delete;
  WebRunner& operator=(const WebRunner&) = delete;

  engine::Engine& GetEngine() { return *engine_; }
  WebDevice& Device() { return *device_; }

  // Loads the font, then starts the frames. Returns at once; the browser calls back.
  void Start();
  // The page resized, was shown again, or a picture finished decoding: draw anew soon.
  void Redraw();
  // Saves the preferences now and writes the data folder back to the browser's storage.
  void Flush();

  void Step();
  void Advance(double seconds);
  void TapScreen(engine::Vec2 screenPoint);
  void BackKey();
  void Type(const std::string& text);
  void Backspace(int count);  // `count` presses of the backspace key, in one frame
  void Submit();

  // From the page: the font is loaded; a pointer went down (0), moved (1) or up (2) at a point of
  // the canvas in CSS pixels from its top left; the back key; text typed into the name field.
  void Ready();
  void PagePointer(int phase, double x, double y);
  void PageBack();
  void PageType(const std::string& text);
  void PageBackspace();
  void PageSubmit();
  // An animation frame (now in milliseconds) or the end of an idle wait.
  void RealTimeFrame(double now);
  void WakeUp();
  void TimerFired();

 private:
  void Frame(double seconds);
  void UpdateScreen();
  void Gather(engine::Input& input);
  void Live(std::function<void(engine::Input&)> action);
  void FollowTextFocus();
  void DrawIfChanged();
  void FollowStorage();
  bool InputThisFrame() const;
  int IdleWaitMs() const;
  void Schedule();
  engine::Vec2 FromPage(double x, double y) const;

  Options options_;
  NetLoop netLoop_;  // outlives the game, whose sockets and requests run on it
  CanvasRenderer renderer_;
  WebAudio audio_;
  WebDevice* device_ = nullptr;  // owned by the engine
  std::unique_ptr<engine::Engine> engine_;
  std::deque<std::function<void(engine::Input&)>> scripted_;  // one per frame
  std::deque<std::function<void(engine::Input&)>> live_;      // all of them in the next frame
  double pixelRatio_ = 1.0;
  bool started_ = false;
  bool frameRequested_ = false;
  long timeout_ = 0;
  double lastFrame_ = 0.0;
  double waitedMs_ = 0.0;
  bool mustDraw_ = true;
  bool drewThisFrame_ = false;
  std::uint64_t drawnDigest_ = 0;
  long drawnFrames_ = 0;
  long liveTaken_ = 0;  // page input events handed to the engine so far
  bool fieldShown_ = false;
  std::filesystem::file_time_type prefsWritten_{};
};

}  // namespace platform::web
