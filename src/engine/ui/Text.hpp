#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

enum class TextAlignment { Left, Center, Right };

// A label inside its RectTransform's box: UTF-8 text with its size, colour, alignment and weight.
// It holds what to draw; wrapping, fonts and glyphs are the renderer's.
//
// With fit on (a name, a caption: text that must stay on one line in its box) the renderer draws
// it on one line, smaller when it is too wide, down to minFontSize, and cut short with an ellipsis
// when even that is too wide. Only the drawing changes: text keeps the whole string.
class Text final : public BehaviourOf<Text> {
 public:
  static constexpr std::string_view kTypeName = "Text";

  std::string text;
  int fontSize = 14;
  Color color{0.f, 0.f, 0.f, 1.f};
  TextAlignment alignment = TextAlignment::Left;
  bool bold = false;
  bool fit = false;
  // The smallest size fit may shrink to; 0 takes kFitFloorShare of fontSize.
  int minFontSize = 0;

  static constexpr float kFitFloorShare = 0.6f;
  // The floor fit shrinks to, in the same units as fontSize.
  int FitFloor() const;

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
