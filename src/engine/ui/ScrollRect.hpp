#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Object.hpp"

namespace engine {

class RectTransform;

// A window (the viewport, by default this object's own box) onto a larger content box that moves
// inside it. Positions are fractions of the scrollable range: vertical 1 is the top and 0 the
// bottom, horizontal 0 the left and 1 the right. Content smaller than the viewport cannot scroll and
// sits by its pivot (a top pivot keeps it at the top). The vertical and horizontal flags say along
// which axes it scrolls; a position on a disabled axis is left alone. Dragging is not handled.
// Content and viewport are paths below this object ("Viewport/Content") or handles set at run
// time; a copy made by Instantiate finds the paths again below itself.
class ScrollRect final : public BehaviourOf<ScrollRect> {
 public:
  static constexpr std::string_view kTypeName = "ScrollRect";

  ScrollRect() = default;
  ScrollRect(const ScrollRect& other);

  bool vertical = true;
  bool horizontal = true;
  std::string contentPath;
  std::string viewportPath;  // empty: this object's own box
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;

  RectTransform* Content();
  RectTransform* Viewport();

  // Moves the content now; value is clamped to [0, 1].
  void SetVerticalNormalizedPosition(float value, Vec2 screen);
  void SetHorizontalNormalizedPosition(float value, Vec2 screen);
  // Asks for a position applied in this object's LateUpdate, after its content has been laid out,
  // so a list refilled this frame scrolls over its new size.
  void RequestVerticalNormalizedPosition(float value);
  void RequestHorizontalNormalizedPosition(float value);
  // Where the content is now; 1 (vertical) or 0 (horizontal) when there is nothing to scroll.
  float VerticalNormalizedPosition(Vec2 screen);
  float HorizontalNormalizedPosition(Vec2 screen);

  // Applies pending requests with the given screen.
  void ApplyRequests(Vec2 screen);
  void LateUpdate() override;
  void Load(const PropertyBag& bag) override;

 private:
  void SetAxis(int axis, float value, Vec2 screen);
  float Measure(int axis, Vec2 screen);

  std::optional<float> requestedVertical_;
  std::optional<float> requestedHorizontal_;
};

}  // namespace engine
