#pragma once

namespace game::push {

// Stand-in for the analytics service of the phone platforms, which no desktop has: it only
// remembers whether data collection was enabled. Safe to call from any thread.
class Analytics {
 public:
  static void SetAnalyticsCollectionEnabled(bool enabled);
  static bool IsCollectionEnabled();
};

}  // namespace game::push
