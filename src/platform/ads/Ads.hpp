#pragma once

#include <memory>

#include "engine/core/ProcessState.hpp"
#include "platform/ads/AdSdk.hpp"
#include "platform/ads/SimulatedAdSdk.hpp"

namespace platform::ads {

// The process's ad SDK: a SimulatedAdSdk unless another was installed (tests install a FakeAdSdk
// they drive by hand). Process state: reset to the default with engine::ProcessState.
class Ads {
 public:
  static AdSdk& Sdk() {
    auto& sdk = Installed();
    if (!sdk) sdk = std::make_shared<SimulatedAdSdk>();
    return *sdk;
  }
  static void Install(std::shared_ptr<AdSdk> sdk) { Installed() = std::move(sdk); }

 private:
  static std::shared_ptr<AdSdk>& Installed() {
    static std::shared_ptr<AdSdk> sdk;
    static const bool registered = engine::ProcessState::Register("platform.ads.Ads", [] { sdk.reset(); });
    (void)registered;
    return sdk;
  }
};

}  // namespace platform::ads
