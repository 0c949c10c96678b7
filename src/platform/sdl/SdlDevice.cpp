/*
 * Answers the game's questions about its device from SDL, the environment and the machine's files,
 * and passes links and shares on to the desktop. The device identifier and the persistent path
 * start from the same folder: the configured one, or else the user's data folder. Failures to
 * open, copy or create are logged, not returned.
 */
#include "platform/sdl/SdlDevice.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"
#include "platform/identity/DeviceIdentifier.hpp"
#include "platform/sdl/MailtoUrl.hpp"

namespace platform::sdl {
namespace {

constexpr const char* kGameFolder = "sos-quorvel";
constexpr const char* kProductNameFile = "/sys/devices/virtual/dmi/id/product_name";

}  // namespace

SdlDevice::SdlDevice(Options options) : options_(std::move(options)) {
  // SDL_OpenURL returns 0 on success, while this callback returns true.
  openUrl = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
}

engine::Rect SdlDevice::SafeArea() const {
  const engine::Rect whole{0.f, 0.f, screenSize_.x, screenSize_.y};
  if (!options_.safeArea) return whole;
  // A simulated notch larger than the window is cut to the window.
  const engine::Rect& area = *options_.safeArea;
  const float left = std::clamp(area.x, 0.f, screenSize_.x);
  const float bottom = std::clamp(area.y, 0.f, screenSize_.y);
  // Using left as the lower bound keeps std::clamp's limits in order. On a 400 x 700 screen {0,
  // 50, 500, 800} is cut to {0, 50, 400, 650}; an area wholly outside collapses and the full
  // screen is returned.
  const float right = std::clamp(area.x + area.width, left, screenSize_.x);
  const float top = std::clamp(area.y + area.height, bottom, screenSize_.y);
  if (right <= left || top <= bottom) return whole;
  return {left, bottom, right - left, top - bottom};
}

void SdlDevice::SetScreenSleepAllowed(bool allowed) {
  if (allowed) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

std::string SdlDevice::DeviceUniqueIdentifier() const {
  // One installation per data folder, so two windows with two folders are two players.
  if (deviceId_.empty()) {
    const std::string folder = options_.dataDir.empty() ? DefaultDataFolder() : options_.dataDir;
    // Kept after the first call, so later calls give the same answer without hashing again.
    deviceId_ = platform::DeviceIdentifier::ForThisMachine(options_.applicationId, folder);
  }
  return deviceId_;
}

std::string SdlDevice::DeviceModel() const {
  std::ifstream in(kProductNameFile);
  std::string line;
  // A missing, unreadable or blank file falls through to the generic name.
  if (in && std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) return line;
  }
  return "Desktop";
}

std::string SdlDevice::DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset. With neither variable the result is empty,
  // and callers must expect that.
  if (xdg && *xdg) return (std::filesystem::path(xdg) / kGameFolder).string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / kGameFolder).string();
  return {};
}

std::string SdlDevice::PersistentDataPath() const {
  const std::string folder = options_.dataDir.empty() ? DefaultDataFolder() : options_.dataDir;
  if (folder.empty()) return folder;
  std::error_code ec;
  // The error_code overload reports failure without throwing, and an existing folder is no error.
  std::filesystem::create_directories(folder, ec);
  // The path is still the answer: the caller's own write reports the failure where it matters.
  if (ec) engine::Log::Debug("data folder \"" + folder + "\" could not be created: " + ec.message());
  return folder;
}

void SdlDevice::OpenUrl(const std::string& url) {
  // Tested before the call because an empty std::function would throw.
  if (!openUrl || !openUrl(url)) engine::Log::Debug("link \"" + url + "\" not opened: " + SDL_GetError());
}

void SdlDevice::Share(const std::string& subject, const std::string& title, const std::string& body) {
  // An empty body leaves the clipboard as it was, and a clipboard failure does not stop the mail
  // from opening.
  if (!body.empty() && SDL_SetClipboardText(body.c_str()) != 0)
    engine::Log::Debug(std::string("shared text not put on the clipboard: ") + SDL_GetError());
  OpenUrl(MailtoUrl::Compose(subject, title, body));
}

}  // namespace platform::sdl
