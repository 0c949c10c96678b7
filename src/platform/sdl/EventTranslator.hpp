#pragma once

#include <cstdint>
#include <optional>

#include "platform/sdl/ScreenMapping.hpp"

union SDL_Event;

namespace engine {
class Input;
}

namespace platform::sdl {

// Turns SDL's events into the engine's input for the frame: the left mouse button and a finger
// both act as the one pointer (press, move, release, in screen pixels from the lower left); Escape
// and the Android back key are the back key; typed text, Backspace and Enter go to the text entry.
// Only the first finger down is followed while it stays down, and the mouse events SDL makes up
// from touches are dropped, so one touch is one tap. Window events are only reported back: the
// runner owns the window and decides what a resize or a close means.
class EventTranslator {
 public:
  enum class WindowChange { None, Quit, Resized, Hidden, Shown };

  void SetMapping(const ScreenMapping& mapping) { mapping_ = mapping; }
  const ScreenMapping& Mapping() const { return mapping_; }

  WindowChange Translate(const SDL_Event& event, engine::Input& input);

 private:
  ScreenMapping mapping_;
  bool mouseHeld_ = false;
  std::optional<std::int64_t> finger_;
};

}  // namespace platform::sdl
