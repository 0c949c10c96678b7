#pragma once

#include <memory>

#include "engine/core/ProcessState.hpp"
#include "platform/ads/SimulatedVideoAdSdk.hpp"
#include "platform/ads/VideoAdSdk.hpp"

namespace platform::ads {

// The process's video ad SDK: a SimulatedVideoAdSdk unless another was installed (tests install a
// FakeVideoAdSdk they drive by hand). Process state: reset to the default with engine::ProcessState.
class VideoAds {
 public:
  static VideoAdSdk& Sdk() {
    auto& sdk = Installed();
    if (!sdk) sdk = std::make_shared<SimulatedVideoAdSdk>();
    return *sdk;
  }
  static void Install(std::shared_ptr<VideoAdSdk> sdk) { Installed() = std::move(sdk); }

 private:
  static std::shared_ptr<VideoAdSdk>& Installed() {
    static std::shared_ptr<VideoAdSdk> sdk;
    static const bool registered = engine::ProcessState::Register("platform.ads.VideoAds", [] { sdk.reset(); });
    (void)registered;
    return sdk;
  }
};

}  // namespace platform::ads
