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
  // Unsupported: well-formed JSON we do not take (nested deeper than the limit, or a number out of
  // the double range); a JavaScript peer reads it, so it is no sign of a broken peer.
  enum class Kind { Invalid, Unsupported, Object, Array, String, Other };
  Kind kind = Kind::Invalid;
  std::size_t elements = 0;  // top-level array only
  bool firstIsString = false;
  bool firstIsNumber = false;
  std::string first;         // the first array element when it is a string (lone surrogates as WTF-8)
  std::string error;         // set when kind is Invalid or Unsupported
};

JsonShape InspectJson(std::string_view text, int maxDepth);

}  // namespace sio
