/*
 * Feeds hand-built SDL events one at a time through an EventTranslator and checks what an
 * engine::Input then reports about the pointer, keys and typed text, plus the window change handed
 * back to the caller. The builders fill in just the few event fields a test cares about and leave
 * the rest zero. Translator and input both keep state between calls to Send, so the order of
 * events inside a test matters. BeginFrame marks where one frame's presses end and the next
 * frame's begin.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/input/Input.hpp"
#include "platform/sdl/EventTranslator.hpp"

namespace platform::sdl {
namespace {

// SDL_Event is a union, so the type decides which member may be written: motion events have no
// single button, and that argument is dropped for them. Positions are in window points with y
// going down, as SDL reports them.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.x = x;
    event.motion.y = y;
    event.motion.which = which;
  } else {
    event.button.x = x;
    event.button.y = y;
    event.button.button = button;
    event.button.which = which;
  }
  return event;
}

// Touch positions are fractions of the window from 0 to 1, with y going down, unlike the points
// that Mouse takes.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.fingerId = id;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

SDL_Event Key(SDL_Scancode code, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = code;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

SDL_Event Window(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

class EventTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A high-density window: 405 x 720 points drawn on 810 x 1440 pixels.
    translator.SetMapping(ScreenMapping({405, 720}, {810, 1440}));
    // Starts a fresh frame, so the "ThisFrame" checks in a test see just what that test sends.
    input.BeginFrame();
  }
  EventTranslator::WindowChange Send(const SDL_Event& event) { return translator.Translate(event, input); }

  EventTranslator translator;
  engine::Input input;
};

TEST_F(EventTranslatorTest, ALeftClickIsAPressAndAReleaseInPixelsFromTheLowerLeft) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 700));
  EXPECT_TRUE(input.PointerPressedThisFrame());
  EXPECT_TRUE(input.PointerHeld());
  // Points are doubled to pixels and y is flipped: x = 100 * 2 = 200, y = (720 - 700) * 2 = 40.
  EXPECT_EQ(input.PointerPosition(), (engine::Vec2{200, 40}));
  Send(Mouse(SDL_MOUSEMOTION, 110, 690));
  EXPECT_EQ(input.PointerPosition(), (engine::Vec2{220, 60}));
  Send(Mouse(SDL_MOUSEBUTTONUP, 120, 680));
  EXPECT_TRUE(input.PointerReleasedThisFrame());
  EXPECT_FALSE(input.PointerHeld());
  // The release carries its own position, so the pointer moves to it without a motion event in
  // between.
  EXPECT_EQ(input.PointerPosition(), (engine::Vec2{240, 80}));
}

TEST_F(EventTranslatorTest, OtherButtonsAndMouseEventsMadeUpFromTouchesAreIgnored) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
  Send(Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT));
  // SDL can send a mouse copy of a touch, marked with SDL_TOUCH_MOUSEID. Counting it as well as
  // the finger event would press twice for one tap.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  Send(Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(input.PointerPressedThisFrame());
  EXPECT_FALSE(input.PointerReleasedThisFrame());
}

TEST_F(EventTranslatorTest, AReleaseWithoutItsPressIsNoTap) {
  // The press happened outside the window (or before it had focus).
  Send(Mouse(SDL_MOUSEBUTTONUP, 50, 50));
  EXPECT_FALSE(input.PointerReleasedThisFrame());
}

TEST_F(EventTranslatorTest, AFingerTapsWhereItTouchesAndOnlyTheFirstFingerCounts) {
  Send(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
  EXPECT_TRUE(input.PointerPressedThisFrame());
  // x = 0.25 * 810 = 202.5 and y = (1 - 0.75) * 1440 = 360, both exact as floats, so plain
  // equality works.
  EXPECT_EQ(input.PointerPosition(), (engine::Vec2{202.5f, 360}));
  // A second finger neither moves nor releases the pointer.
  Send(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f));
  Send(Finger(SDL_FINGERMOTION, 8, 0.9f, 0.2f));
  Send(Finger(SDL_FINGERUP, 8, 0.9f, 0.2f));
  EXPECT_FALSE(input.PointerReleasedThisFrame());
  EXPECT_EQ(input.PointerPosition(), (engine::Vec2{202.5f, 360}));
  // While a finger is down the mouse does not take over.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1));
  EXPECT_EQ(input.PointerPosition(), (engine::Vec2{202.5f, 360}));
  Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  EXPECT_TRUE(input.PointerReleasedThisFrame());
  // Lifting the tracked finger updates the position too: half of 810 and half of 1440.
  EXPECT_EQ(input.PointerPosition(), (engine::Vec2{405, 720}));
}

TEST_F(EventTranslatorTest, KeysBecomeBackTextBackspaceAndSubmit) {
  Send(Key(SDL_SCANCODE_ESCAPE));
  EXPECT_TRUE(input.BackKeyPressedThisFrame());
  // Clears the Escape press; without this the next check would pass even if AC_BACK did nothing.
  input.BeginFrame();
  Send(Key(SDL_SCANCODE_AC_BACK));
  EXPECT_TRUE(input.BackKeyPressedThisFrame());
  input.BeginFrame();
  Send(Key(SDL_SCANCODE_ESCAPE, true));  // a held key is one back press, not many
  EXPECT_FALSE(input.BackKeyPressedThisFrame());

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "Añ");
  Send(text);
  // Text events within one frame are appended in order, giving "Añ" + "a".
  std::strcpy(text.text.text, "a");
  Send(text);
  Send(Key(SDL_SCANCODE_BACKSPACE));
  Send(Key(SDL_SCANCODE_BACKSPACE, true));
  Send(Key(SDL_SCANCODE_KP_ENTER));
  EXPECT_EQ(input.TypedText(), "Aña");
  // Backspaces are counted, not applied to the typed text, and here a key repeat does count,
  // unlike for Escape.
  EXPECT_EQ(input.BackspaceCount(), 2);
  EXPECT_TRUE(input.SubmitPressedThisFrame());
  input.BeginFrame();
  Send(Key(SDL_SCANCODE_RETURN));
  EXPECT_TRUE(input.SubmitPressedThisFrame());
  Send(Key(SDL_SCANCODE_A));
  EXPECT_EQ(input.TypedText(), "") << "letters come as text events, not as keys";
}

TEST_F(EventTranslatorTest, WindowEventsAreReportedForTheRunner) {
  using Change = EventTranslator::WindowChange;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(Send(quit), Change::Quit);
  EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_CLOSE)), Change::Quit);
  EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_SIZE_CHANGED)), Change::Resized);
  EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_MINIMIZED)), Change::Hidden);
  EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_HIDDEN)), Change::Hidden);
  EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_RESTORED)), Change::Shown);
  // Focus and pointer events give None, so the caller has nothing to do for them.
  EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED)), Change::None);
  EXPECT_EQ(Send(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0)), Change::None);
}

}  // namespace
}  // namespace platform::sdl
