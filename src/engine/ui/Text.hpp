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
class Text final : public BehaviourOf<Text> {
 public:
  static constexpr std::string_view kTypeName = "Text";

  std::string text;
  int fontSize = 14;
  Color color{0.f, 0.f, 0.f, 1.f};
  TextAlignment alignment = TextAlignment::Left;
  bool bold = false;

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
