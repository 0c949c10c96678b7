/*
 * Converts the device's safe area from screen pixels into anchor fractions for the object's box.
 * Refresh runs on waking and in each LateUpdate, and Apply returns early while the rectangle is
 * unchanged, so the steady cost is one comparison.
 */
#include "engine/ui/SafeAreaFitter.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"

namespace engine {
namespace {

std::string Whole(float value) { return std::to_string(std::lround(value)); }

Vec2 Clamp01(Vec2 v) { return {std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f)}; }

}  // namespace

bool SafeAreaFitter::Apply(Rect safeArea, Vec2 screen) {
  if (safeArea == lastApplied_) return false;
  auto* box = Owner().GetComponent<RectTransform>();
  if (!box) {
    Log::Debug("safe area not applied to \"" + Owner().Name() + "\": the object has no RectTransform");
    return false;
  }
  // Through the canvas, so a letterboxed canvas measures the safe area against its own part of the screen.
  Vec2 lower{safeArea.x, safeArea.y};
  // Both corners are converted as points, since a canvas may shift as well as scale them.
  Vec2 upper{safeArea.x + safeArea.width, safeArea.y + safeArea.height};
  Vec2 extent = screen;
  if (const Canvas* canvas = box->RootCanvas()) {
    lower = canvas->ScreenToCanvas(lower, screen);
    upper = canvas->ScreenToCanvas(upper, screen);
    extent = canvas->Size(screen);
  }
  // Guards the divisions below.
  if (extent.x <= 0.f || extent.y <= 0.f) {
    Log::Debug("safe area not applied to \"" + Owner().Name() + "\": the screen has no size");
    return false;
  }
  // Without a canvas, a 1000 by 2000 screen with a safe area from y 100 to 1900 gives vertical
  // anchors 0.05 and 0.95.
  box->anchorMin = Clamp01({lower.x / extent.x, lower.y / extent.y});
  box->anchorMax = Clamp01({upper.x / extent.x, upper.y / extent.y});
  // Recorded only on success, so an attempt that failed for lack of a box or a size is repeated on
  // the next Refresh.
  lastApplied_ = safeArea;
  Log::Info("New safe area applied to " + Owner().Name() + ": x=" + Whole(safeArea.x) + ", y=" + Whole(safeArea.y) +
            ", w=" + Whole(safeArea.width) + ", h=" + Whole(safeArea.height) + " on full extents w=" +
            Whole(screen.x) + ", h=" + Whole(screen.y));
  return true;
}

void SafeAreaFitter::Refresh() {
  if (Engine* engine = Engine::Current()) {
    const Device& device = engine->GetDevice();
    Apply(device.SafeArea(), device.ScreenSize());
  }
}

}  // namespace engine
