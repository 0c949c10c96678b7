#pragma once

#include <string>

#include "engine/core/Math.hpp"

namespace engine {

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

// What the game asks of the machine it runs on. The SDL platform answers for a desktop; the
// headless platform answers from settings a test controls. Every call is made on the main thread.
class Device {
 public:
  virtual ~Device() = default;

  // Screen in pixels, origin at the lower left; the safe area is the part free of notches.
  virtual Vec2 ScreenSize() const = 0;
  virtual Rect SafeArea() const = 0;
  virtual void SetScreenSleepAllowed(bool allowed) = 0;

  virtual std::string DeviceUniqueIdentifier() const = 0;
  virtual std::string DeviceModel() const = 0;
  virtual std::string PlatformName() const = 0;  // "Android", "IPhonePlayer", "LinuxPlayer", ...
  virtual std::string ApplicationIdentifier() const = 0;
  virtual std::string PersistentDataPath() const = 0;  // a folder, created on demand
  virtual Reachability InternetReachability() const = 0;

  virtual void Quit() = 0;
  virtual bool QuitRequested() const = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  // The platform share sheet: a subject, a chooser title and the text to share.
  virtual void Share(const std::string& subject, const std::string& title, const std::string& body) = 0;
};

}  // namespace engine
