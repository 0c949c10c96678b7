#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

// Keeps an interface panel inside the part of the screen free of notches and rounded corners: it
// sets its object's anchors to the device's safe area as fractions of the canvas, when it wakes and
// again whenever the safe area changes (a phone turned round). The panel is meant to sit directly
// under its canvas with a zero size delta, so the anchors alone give its box.
// Scene files call it "SafeArea".
class SafeAreaFitter final : public BehaviourOf<SafeAreaFitter> {
 public:
  static constexpr std::string_view kTypeName = "SafeArea";

  SafeAreaFitter() = default;
  // A copy has applied nothing yet: it must fit its own object.
  SafeAreaFitter(const SafeAreaFitter& other) : ComponentOf(other) {}

  // The safe area (screen pixels) most recently applied; all zero before the first.
  Rect LastApplied() const { return lastApplied_; }

  // Fits the anchors to safeArea on a screen of that size, unless that rectangle is the one applied
  // last. Returns whether it applied.
  bool Apply(Rect safeArea, Vec2 screen);
  // Apply with the running engine's device; nothing without an engine.
  void Refresh();

  void Awake() override { Refresh(); }
  void LateUpdate() override { Refresh(); }

 private:
  Rect lastApplied_;
};

}  // namespace engine
