#pragma once

#include <string>

#include "engine/core/Math.hpp"

namespace engine {

// The input of the current frame, filled by the platform at the start of each frame.
// Screen positions are in pixels with the origin at the lower left.
class Input {
 public:
  // Called by the platform (or a test) while gathering this frame's events.
  void BeginFrame();
  void PointerDown(Vec2 screen);
  void PointerMoved(Vec2 screen);
  void PointerUp(Vec2 screen);
  void BackKey();
  void TypeText(const std::string& utf8);
  void Backspace();
  void Submit();  // the enter key

  bool PointerReleasedThisFrame() const { return released_; }
  // Set by the frame after interface dispatch: this frame's release landed on a widget (or on a
  // panel that blocks what lies below), so world objects under it should not react to it.
  bool ReleaseTakenByInterface() const { return takenByInterface_; }
  void SetReleaseTakenByInterface(bool taken) { takenByInterface_ = taken; }
  bool PointerPressedThisFrame() const { return pressed_; }
  bool PointerHeld() const { return held_; }
  Vec2 PointerPosition() const { return position_; }
  bool BackKeyPressedThisFrame() const { return back_; }
  const std::string& TypedText() const { return typed_; }
  int BackspaceCount() const { return backspaces_; }
  bool SubmitPressedThisFrame() const { return submit_; }

 private:
  bool released_ = false;
  bool takenByInterface_ = false;
  bool pressed_ = false;
  bool held_ = false;
  bool back_ = false;
  bool submit_ = false;
  int backspaces_ = 0;
  Vec2 position_;
  std::string typed_;
};

}  // namespace engine
