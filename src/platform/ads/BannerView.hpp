#pragma once

#include <string>

#include "platform/ads/AdTypes.hpp"

namespace platform::ads {

// One banner ad of the SDK: loaded once asked, shown and hidden by the game, destroyed for good.
// A loaded banner appears at once unless hidden. A destroyed banner ignores every call and raises
// no more events.
class BannerView {
 public:
  virtual ~BannerView() = default;

  AdEvents events;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;

  virtual const std::string& UnitId() const = 0;
  virtual AdSize Size() const = 0;
  virtual AdPosition Position() const = 0;
  virtual bool IsLoaded() const = 0;
  // Loaded, not hidden and not destroyed: what the user would see.
  virtual bool IsVisible() const = 0;
  virtual bool IsDestroyed() const = 0;
};

}  // namespace platform::ads
