#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/device/Device.hpp"

namespace platform::sdl {

// The desktop as the game's device: the window's drawable pixels are the screen, the safe area is
// the whole window unless one is given to simulate a notch, and the identity facts come from the
// machine (a hashed machine id, the DMI product name). Links open in the desktop's browser and a
// share becomes a mail (its body also goes to the clipboard, for pasting anywhere else).
// It owns no window: the runner tells it the screen size each frame.
class SdlDevice final : public engine::Device {
 public:
  struct Options {
    std::string applicationId = "com.quorvel.sos";
    std::string dataDir;                  // empty: the user's data folder
    std::optional<engine::Rect> safeArea;  // pixels, lower-left origin; none: the whole screen
  };

  explicit SdlDevice(Options options);

  // Opens links; SDL_OpenURL unless replaced (a test or a kiosk build may want no browser).
  std::function<bool(const std::string& url)> openUrl;

  void SetScreenSize(engine::Vec2 size) { screenSize_ = size; }

  engine::Vec2 ScreenSize() const override { return screenSize_; }
  engine::Rect SafeArea() const override;
  void SetScreenSleepAllowed(bool allowed) override;

  std::string DeviceUniqueIdentifier() const override;
  std::string DeviceModel() const override;
  std::string PlatformName() const override { return "LinuxPlayer"; }
  std::string ApplicationIdentifier() const override { return options_.applicationId; }
  std::string PersistentDataPath() const override;
  engine::Reachability InternetReachability() const override { return engine::Reachability::ViaLocalArea; }

  void Quit() override { quitRequested_ = true; }
  bool QuitRequested() const override { return quitRequested_; }
  void OpenUrl(const std::string& url) override;
  void Share(const std::string& subject, const std::string& title, const std::string& body) override;

  // The user's data folder for this game: $XDG_DATA_HOME/sos-quorvel, else ~/.local/share/sos-quorvel.
  static std::string DefaultDataFolder();

 private:
  Options options_;
  engine::Vec2 screenSize_{405.f, 720.f};
  bool quitRequested_ = false;
  mutable std::string deviceId_;  // derived on first ask; hashing is not free
};

}  // namespace platform::sdl
