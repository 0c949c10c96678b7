#pragma once

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "engine/res/PropertyBag.hpp"

namespace engine {

// Reads a named choice ("center", "filled", "radial360") into an enum. Names compare without
// regard to case, so "Center" and "center" both load. A name that is not among the choices is a
// load error (the file asks for something this engine cannot do); out is left untouched then.
template <class E>
void ReadChoice(const PropertyBag& bag, std::string_view key,
                std::initializer_list<std::pair<std::string_view, E>> choices, E& out) {
  const auto text = bag.String(key);
  if (!text) return;
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  std::string expected;
  for (const auto& [name, value] : choices) {
    if (same(name, *text)) {
      out = value;
      return;
    }
    expected += expected.empty() ? "" : ", ";
    expected += name;
  }
  bag.Fail("property \"" + std::string(key) + "\" is \"" + *text + "\"; expected one of " + expected);
}

}  // namespace engine
