/*
 * Each SDL event either becomes a call on the engine's input or a window change returned to the
 * caller; pointer, key and text events return None. mouseHeld_ and finger_ record which device
 * owns the single pointer, and each blocks a press from the other until its release. Positions
 * pass through mapping_, so it must match the window before pointer events arrive.
 */
#include "platform/sdl/EventTranslator.hpp"

#include <SDL.h>

#include "engine/input/Input.hpp"

namespace platform::sdl {

EventTranslator::WindowChange EventTranslator::Translate(const SDL_Event& event, engine::Input& input) {
  switch (event.type) {
    case SDL_QUIT:
      return WindowChange::Quit;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return WindowChange::Quit;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: return WindowChange::Resized;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: return WindowChange::Hidden;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_EXPOSED: return WindowChange::Shown;
        default: return WindowChange::None;
      }
    case SDL_MOUSEBUTTONDOWN:
      // A press is ignored while a finger owns the pointer, so the engine never sees two presses
      // without a release between them.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || finger_) break;
      mouseHeld_ = true;
      input.PointerDown(mapping_.FromWindowPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEMOTION:
      // No button is needed here: the pointer also moves while the mouse merely hovers.
      if (event.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
      input.PointerMoved(mapping_.FromWindowPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      // Without a press that was accepted earlier, the release is dropped too, which keeps presses
      // and releases paired.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
      mouseHeld_ = false;
      input.PointerUp(mapping_.FromWindowPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_FINGERDOWN:
      if (finger_ || mouseHeld_) break;
      finger_ = event.tfinger.fingerId;
      // SDL reports fingers as fractions of the window and the mouse in window coordinates, hence
      // a separate conversion for each.
      input.PointerDown(mapping_.FromFinger(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      // An empty finger_ equals no id, so this drops second fingers as well as motion when none is
      // followed.
      if (finger_ != event.tfinger.fingerId) break;
      input.PointerMoved(mapping_.FromFinger(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (finger_ != event.tfinger.fingerId) break;
      // Fingers still down are not adopted; the next press starts afresh.
      finger_.reset();
      input.PointerUp(mapping_.FromFinger(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_KEYDOWN:
      switch (event.key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
          // Holding the key counts as one press, so a long hold cannot step back several times.
          if (!event.key.repeat) input.BackKey();
          break;
        case SDL_SCANCODE_BACKSPACE: input.Backspace(); break;  // repeats delete on, as a held key does
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
          if (!event.key.repeat) input.Submit();
          break;
        default: break;
      }
      break;
    case SDL_TEXTINPUT:
      input.TypeText(event.text.text);
      break;
    default:
      break;
  }
  return WindowChange::None;
}

}  // namespace platform::sdl
