/*
 * Answers what the game asks about the browser and passes links and shares to the page. The
 * identifier is looked for in memory, then in the data folder, and only then made anew.
 */
#include "platform/web/WebDevice.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Log.hpp"
#include "platform/web/WebPage.hpp"

namespace platform::web {
namespace {

constexpr const char* kIdFile = "sno.txt";

std::string Take(char* text) {
  // Frees the page's string after the return value has been copied from it; a null gives an empty
  // string.
  std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  return text ? std::string(text) : std::string();
}

bool IsId(const std::string& text) {
  if (text.size() != 32) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string WebDevice::DeviceUniqueIdentifier() const {
  if (!deviceId_.empty()) return deviceId_;
  const std::filesystem::path file = std::filesystem::path(kDataFolder) / kIdFile;
  {
    std::ifstream in(file);
    std::string stored;
    // A damaged file fails IsId and is overwritten below with a new id.
    if (in && std::getline(in, stored) && IsId(stored)) return deviceId_ = stored;
  }
  // Set before the file is written, so the id holds for this run even when storage fails.
  deviceId_ = Take(sosw_random_id());
  std::error_code ec;
  std::filesystem::create_directories(kDataFolder, ec);
  std::ofstream out(file, std::ios::trunc);
  out << deviceId_ << '\n';
  if (!out) engine::Log::Warning("the device identifier could not be kept in the browser's storage");
  return deviceId_;
}

std::string WebDevice::DeviceModel() const { return Take(sosw_user_agent()); }

void WebDevice::OpenUrl(const std::string& url) { sosw_open_url(url.c_str()); }

void WebDevice::Share(const std::string& subject, const std::string&, const std::string& body) {
  sosw_share(subject.c_str(), body.c_str());
}

}  // namespace platform::web
