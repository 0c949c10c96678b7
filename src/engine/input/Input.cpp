/*
 * Collects platform events into flags that last one frame, while the pointer position and held
 * state carry over. A press and release within one frame sets both flags and leaves held_ false.
 */
#include "engine/input/Input.hpp"

namespace engine {

void Input::BeginFrame() {
  released_ = false;
  takenByInterface_ = false;
  pressed_ = false;
  back_ = false;
  submit_ = false;
  backspaces_ = 0;
  typed_.clear();
}

void Input::PointerDown(Vec2 screen) {
  position_ = screen;
  pressed_ = true;
  held_ = true;
}

void Input::PointerMoved(Vec2 screen) { position_ = screen; }

void Input::PointerUp(Vec2 screen) {
  position_ = screen;
  released_ = true;
  held_ = false;
}

void Input::BackKey() { back_ = true; }
void Input::TypeText(const std::string& utf8) { typed_ += utf8; }
void Input::Backspace() { ++backspaces_; }
void Input::Submit() { submit_ = true; }

}  // namespace engine
