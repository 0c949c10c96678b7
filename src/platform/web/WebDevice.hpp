#pragma once

#include <string>

#include "engine/device/Device.hpp"

namespace platform::web {

// The browser as the game's device: the canvas's device pixels are the screen (the runner tells
// it the size each frame), the whole canvas is the safe area, and the data folder is the page's
// storage (a folder kept in IndexedDB, see WebRunner). The device identifier is a random id made
// on the first start and kept in that folder, so a browser profile is one installation. Links open
// in a new tab; a share uses the browser's share sheet, or copies the text where there is none.
class WebDevice final : public engine::Device {
 public:
  static constexpr const char* kDataFolder = "/data";

  void SetScreenSize(engine::Vec2 size) { screenSize_ = size; }

  engine::Vec2 ScreenSize() const override { return screenSize_; }
  engine::Rect SafeArea() const override { return {0.f, 0.f, screenSize_.x, screenSize_.y}; }
  void SetScreenSleepAllowed(bool) override {}

  std::string DeviceUniqueIdentifier() const override;
  std::string DeviceModel() const override;
  std::string PlatformName() const override { return "WebGLPlayer"; }
  std::string ApplicationIdentifier() const override { return "com.quorvel.sos"; }
  std::string PersistentDataPath() const override { return kDataFolder; }
  engine::Reachability InternetReachability() const override { return engine::Reachability::ViaLocalArea; }

  // A page cannot close itself: quitting only stops the game's frames.
  void Quit() override { quitRequested_ = true; }
  bool QuitRequested() const override { return quitRequested_; }
  void OpenUrl(const std::string& url) override;
  void Share(const std::string& subject, const std::string& title, const std::string& body) override;

 private:
  engine::Vec2 screenSize_{720.f, 1280.f};
  bool quitRequested_ = false;
  mutable std::string deviceId_;
};

}  // namespace platform::web
