#pragma once

#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/device/Device.hpp"
#include "support/engine/TempFolder.hpp"

namespace enginetest {

// A device whose screen and safe area the test sets; everything else answers plainly.
class TestDevice final : public engine::Device {
 public:
  engine::Vec2 screen{720.f, 1280.f};
  engine::Rect safeArea{0.f, 0.f, 720.f, 1280.f};

  engine::Vec2 ScreenSize() const override { return screen; }
  engine::Rect SafeArea() const override { return safeArea; }
  void SetScreenSleepAllowed(bool) override {}
  std::string DeviceUniqueIdentifier() const override { return "test-device"; }
  std::string DeviceModel() const override { return "Test"; }
  std::string PlatformName() const override { return "LinuxPlayer"; }
  std::string ApplicationIdentifier() const override { return "test.app"; }
  std::string PersistentDataPath() const override { return {}; }
  engine::Reachability InternetReachability() const override { return engine::Reachability::NotReachable; }
  void Quit() override {}
  bool QuitRequested() const override { return false; }
  void OpenUrl(const std::string&) override {}
  void Share(const std::string&, const std::string&, const std::string&) override {}
};

// A running engine over an asset folder of the test's own, with a test device.
struct EngineWorld {
  TempFolder assets;
  TempFolder data;
  TestDevice* device = nullptr;
  std::unique_ptr<engine::Engine> engine;

  EngineWorld() {
    auto owned = std::make_unique<TestDevice>();
    device = owned.get();
    engine::EngineOptions options;
    options.device = std::move(owned);
    options.assetsDir = assets.Path().string();
    options.dataDir = data.Path().string();
    engine = std::make_unique<engine::Engine>(std::move(options));
  }
  engine::Scene& Scene() const { return engine->GetScene(); }
};

// A square SVG of the given size in pixels, enough for the resources to read its size.
inline std::string SvgOfSize(int pixels) {
  const std::string n = std::to_string(pixels);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n + "\" height=\"" + n + "\"></svg>";
}

// A silent PCM WAV of 8000 bytes a second holding bytes of samples.
inline std::string WavOfBytes(std::uint32_t bytes) {
  const auto le = [](std::uint32_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string wav = "RIFF" + le(36 + bytes, 4) + "WAVE";
  wav += "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2);
  wav += "data" + le(bytes, 4) + std::string(bytes, '\x80');
  return wav;
}

}  // namespace enginetest
