#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sio {

// What the codec needs to know about a JSON payload without building a document: whether it is
// well-formed, the kind of its top-level value and, for arrays, the element count and the first
// element when it is a string. Internal to the codec; consumers parse the payload themselves.
// Lone surrogate escapes are accepted, as JavaScript's JSON.parse accepts them.
struct JsonShape {
  // TooDeep: well-formed but nested deeper than the limit. Overflow: well-formed but holding a
  // number beyond the double range, which nlohmann refuses and JavaScript reads as Infinity.
  enum class Kind { Invalid, TooDeep, Overflow, Object, Array, String, Other };
  Kind kind = Kind::Invalid;
  std::size_t elements = 0;  // top-level array only
  bool firstIsString = false;
  std::string first;         // the first array element when it is a string (lone surrogates as WTF-8)
  std::string error;         // set when kind is Invalid, TooDeep or Overflow
};

JsonShape InspectJson(std::string_view text, int maxDepth);

}  // namespace sio
