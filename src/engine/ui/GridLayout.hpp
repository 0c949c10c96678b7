#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

// Lays out the active children of its object in a grid of equal cells, filling rows from the upper
// left: each child gets the cell size and anchors and pivot at its upper-left corner. It runs in
// LateUpdate, or on demand. With fitContentHeight the object's own box grows or shrinks vertically
// to hold its rows, so the content of a scroll view follows what is in it (give it a top pivot to
// grow downwards). Children without a RectTransform are skipped; hidden children take no cell.
class GridLayout final : public BehaviourOf<GridLayout> {
 public:
  static constexpr std::string_view kTypeName = "GridLayout";

  enum class Constraint { Flexible, FixedColumnCount };
  struct Padding {
    float left = 0.f;
    float right = 0.f;
    float top = 0.f;
    float bottom = 0.f;
  };

  Vec2 cellSize{100.f, 100.f};
  Vec2 spacing;
  Padding padding;  // "padding": [left, right, top, bottom]
  // Flexible fits as many columns as the width allows; FixedColumnCount uses constraintCount.
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  bool fitContentHeight = false;

  int ColumnCount(Vec2 screen) const;
  // Places the children now, and fits the height when asked to.
  void Arrange(Vec2 screen);

  void LateUpdate() override;
  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
