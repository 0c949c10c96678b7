/*
 * Keeps one process-wide reference to the shell along with its flags, and switches screens on and
 * off through scene references. Register fills the reference that Current reads, and a reset hook
 * clears it and restores the flags. Show and Hide both go through SetShown, which, like IsShown,
 * first asks ScreenOf which object to act on.
 */
#include "game/Shell.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"

namespace game {

bool Shell::isSetting = false;
bool Shell::isFBImageSave = false;
bool Shell::isLaunchGame = true;
bool Shell::isMiddleBannerVisible = false;
int Shell::adtype = 0;

namespace {

engine::Ref<Shell>& Registered() {
  static engine::Ref<Shell> shell;
  return shell;
}

// These values must match the initialisers above, or a reset would leave a different state from a
// fresh process.
const bool kShellFlagsRegistered = engine::ProcessState::Register("game.Shell", [] {
  Registered() = nullptr;
  Shell::isSetting = false;
  Shell::isFBImageSave = false;
  Shell::isLaunchGame = true;
  Shell::isMiddleBannerVisible = false;
  Shell::adtype = 0;
});

}  // namespace

Shell* Shell::Current() { return Registered().Get(); }

void Shell::Register(Shell* shell) {
  (void)kShellFlagsRegistered;
  Registered() = shell;
}

// An entry named "SafeArea" stands for its parent, so the whole panel switches; without a parent
// the entry itself is used, and a missing one gives null.
engine::GameObject* Shell::ScreenOf(const engine::Ref<engine::GameObject>& entry) {
  engine::GameObject* object = entry.Get();
  if (object && object->Name() == "SafeArea" && object->Parent()) return object->Parent();
  return object;
}

void Shell::SetShown(const engine::Ref<engine::GameObject>& entry, bool shown) {
  if (engine::GameObject* screen = ScreenOf(entry)) {
    screen->SetActive(shown);
    return;
  }
  engine::Log::Debug(std::string("shell: a screen to ") + (shown ? "show" : "hide") + " is missing; dropped");
}

void Shell::Show(const engine::Ref<engine::GameObject>& entry) { SetShown(entry, true); }
void Shell::Hide(const engine::Ref<engine::GameObject>& entry) { SetShown(entry, false); }

bool Shell::IsShown(const engine::Ref<engine::GameObject>& entry) {
  const engine::GameObject* screen = ScreenOf(entry);
  return screen && screen->ActiveSelf();
}

}  // namespace game
