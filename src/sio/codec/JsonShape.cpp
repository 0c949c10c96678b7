#include "sio/codec/JsonShape.hpp"

#include <nlohmann/json.hpp>

namespace sio {
namespace {

// A SAX consumer that records the top-level shape and enforces a nesting limit. The parser keeps
// its own explicit stack, so hostile nesting costs memory bounded by the limit, not stack frames.
class ShapeSax {
 public:
  ShapeSax(JsonShape& out, int maxDepth) : out_(out), maxDepth_(maxDepth) {}

  bool null() { return Value(JsonShape::Kind::Other); }
  bool boolean(bool) { return Value(JsonShape::Kind::Other); }
  bool number_integer(nlohmann::json::number_integer_t) { return Value(JsonShape::Kind::Other); }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return Value(JsonShape::Kind::Other); }
  bool number_float(nlohmann::json::number_float_t, const std::string&) { return Value(JsonShape::Kind::Other); }
  bool string(std::string& s) { return Value(JsonShape::Kind::String, &s); }
  bool binary(nlohmann::json::binary_t&) { return Value(JsonShape::Kind::Other); }
  bool start_object(std::size_t) { return Value(JsonShape::Kind::Object) && Enter(); }
  bool key(std::string&) { return true; }
  bool end_object() { return Leave(); }
  bool start_array(std::size_t) { return Value(JsonShape::Kind::Array) && Enter(); }
  bool end_array() { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    out_.error = e.what();
    return false;
  }

 private:
  bool Value(JsonShape::Kind kind, const std::string* text = nullptr) {
    if (depth_ == 0) {
      out_.kind = kind;
    } else if (depth_ == 1 && out_.kind == JsonShape::Kind::Array) {
      if (out_.elements == 0 && text) {
        out_.firstIsString = true;
        out_.first = *text;
      }
      ++out_.elements;
    }
    return true;
  }
  bool Enter() {
    if (++depth_ > maxDepth_) {
      out_.error = "JSON nested too deeply";
      return false;
    }
    return true;
  }
  bool Leave() {
    --depth_;
    return true;
  }

  JsonShape& out_;
  int maxDepth_;
  int depth_ = 0;
};

}  // namespace

JsonShape InspectJson(std::string_view text, int maxDepth) {
  JsonShape shape;
  ShapeSax sax(shape, maxDepth);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception& e) {
    // The SAX path reports errors through parse_error; this only guards allocation failures.
    shape.error = e.what();
  }
  if (!ok) {
    if (shape.error.empty()) shape.error = "invalid JSON";
    return JsonShape{JsonShape::Kind::Invalid, 0, false, {}, shape.error};
  }
  return shape;
}

}  // namespace sio
