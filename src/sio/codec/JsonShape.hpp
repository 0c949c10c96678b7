#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sio {

// What the codec needs to know about a JSON payload without building a document: whether it is
// well-formed, the kind of its top-level value and, for arrays, the element count and the first
// element when it is a string. Internal to the codec; consumers parse the payload themselves.
struct JsonShape {
  enum class Kind { Invalid, Object, Array, String, Other };
  Kind kind = Kind::Invalid;
  std::size_t elements = 0;  // top-level array only
  bool firstIsString = false;
  std::string first;         // the first array element when it is a string
  std::string error;         // set when kind is Invalid
};

JsonShape InspectJson(std::string_view text, int maxDepth);

}  // namespace sio
