#pragma once

#include <string>

#include "platform/ads/AdTypes.hpp"

namespace platform::ads {

// One full-screen ad of the SDK: loaded, shown at most once (opening), then closed by the user
// (closed). A destroyed interstitial ignores every call and raises no more events.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  AdEvents events;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  virtual const std::string& UnitId() const = 0;
  virtual bool IsShowing() const = 0;
  virtual bool IsDestroyed() const = 0;
};

}  // namespace platform::ads
