/*
 * Answers the device questions that need more than returning a field: the safe area, the
 * identifier and the data folder.
 */
#include "platform/headless/HeadlessDevice.hpp"

#include <filesystem>

#include "engine/core/Log.hpp"
#include "platform/identity/DeviceIdentifier.hpp"

namespace platform {

engine::Rect HeadlessDevice::SafeArea() const {
  // One side at zero or below is enough to discard the area: 720 by 0 on a 720 by 1280 screen
  // yields the full 720 by 1280.
  if (safeArea.width <= 0.f || safeArea.height <= 0.f) return {0.f, 0.f, screenSize.x, screenSize.y};
  return safeArea;
}

std::string HeadlessDevice::DeviceUniqueIdentifier() const {
  if (!deviceId.empty()) return deviceId;
  if (dataPath.empty()) return kMemoryDeviceId;
  return DeviceIdentifier::ForThisMachine(applicationId, dataPath);
}

std::string HeadlessDevice::PersistentDataPath() const {
  if (dataPath.empty()) return dataPath;
  // The error_code overload does not throw, and a folder that already exists is no error, so
  // repeated calls are fine.
  std::error_code ec;
  std::filesystem::create_directories(dataPath, ec);
  // The path is still the answer: the caller's own write reports the failure where it matters.
  if (ec) engine::Log::Debug("data folder \"" + dataPath + "\" could not be created: " + ec.message());
  return dataPath;
}

void HeadlessDevice::Share(const std::string& subject, const std::string& title, const std::string& body) {
  shares.push_back({subject, title, body});
}

}  // namespace platform
