#pragma once

#include <string>
#include <vector>

#include "engine/device/Device.hpp"

namespace platform {

// A device with no screen or operating system behind it: every answer comes from a public field a
// test sets, and every request (quit, open a link, share) is only recorded for the test to check.
// It does not draw, play or talk to the network; those belong to other parts of the headless setup.
class HeadlessDevice final : public engine::Device {
 public:
  struct SharedText {
    std::string subject;
    std::string title;
    std::string body;
    friend bool operator==(const SharedText&, const SharedText&) = default;
  };

  engine::Vec2 screenSize{720.f, 1280.f};
  // Empty means the whole screen, so a test that only changes screenSize gets a matching area.
  engine::Rect safeArea{};
  // Set: the answer as it stands. Empty: with no data folder the fixed kMemoryDeviceId, so runs in
  // memory stay alike; with one, the installation's hash of machine, application and folder, so
  // two headless games with two folders sign in as two players.
  static constexpr const char* kMemoryDeviceId = "headless-0000";
  std::string deviceId;
  std::string model = "Headless";
  std::string platformName = "LinuxPlayer";
  std::string applicationId = "com.quorvel.sos";
  // Folder for the game's files; empty keeps everything in memory (the preferences too).
  std::string dataPath;
  engine::Reachability reachability = engine::Reachability::ViaLocalArea;
  bool screenSleepAllowed = true;

  bool quitRequested = false;
  std::vector<std::string> openedUrls;
  std::vector<SharedText> shares;

  engine::Vec2 ScreenSize() const override { return screenSize; }
  engine::Rect SafeArea() const override;
  void SetScreenSleepAllowed(bool allowed) override { screenSleepAllowed = allowed; }

  std::string DeviceUniqueIdentifier() const override;
  std::string DeviceModel() const override { return model; }
  std::string PlatformName() const override { return platformName; }
  std::string ApplicationIdentifier() const override { return applicationId; }
  std::string PersistentDataPath() const override;
  engine::Reachability InternetReachability() const override { return reachability; }

  void Quit() override { quitRequested = true; }
  bool QuitRequested() const override { return quitRequested; }
  void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
  void Share(const std::string& subject, const std::string& title, const std::string& body) override;
};

}  // namespace platform
