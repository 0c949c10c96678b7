#include "sio/codec/JsonShape.hpp"

#include <nlohmann/json.hpp>

#include "sio/codec/JsonText.hpp"

namespace sio {
namespace {

// nlohmann's error id for a number beyond the double range (`1E400`).
constexpr int kNumberOverflow = 406;

// A SAX consumer that records the top-level shape and notes nesting beyond the limit. The parser
// keeps its own explicit stack (a bit per level), so hostile nesting costs no stack frames; the
// parse goes on past the limit so that broken JSON is still told apart from merely deep JSON.
class ShapeSax {
 public:
  ShapeSax(JsonShape& out, int maxDepth, bool masked) : out_(out), maxDepth_(maxDepth), masked_(masked) {}

  bool null() { return Value(JsonShape::Kind::Other); }
  bool boolean(bool) { return Value(JsonShape::Kind::Other); }
  bool number_integer(nlohmann::json::number_integer_t) { return Value(JsonShape::Kind::Other); }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return Value(JsonShape::Kind::Other); }
  bool number_float(nlohmann::json::number_float_t, const std::string&) {
    return Value(JsonShape::Kind::Other);
  }
  bool string(std::string& s) { return Value(JsonShape::Kind::String, &s); }
  bool binary(nlohmann::json::binary_t&) { return Value(JsonShape::Kind::Other); }
  bool start_object(std::size_t) { return Value(JsonShape::Kind::Object) && Enter(); }
  bool key(std::string&) { return true; }
  bool end_object() { return Leave(); }
  bool start_array(std::size_t) { return Value(JsonShape::Kind::Array) && Enter(); }
  bool end_array() { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    out_.error = e.what();
    overflow_ = e.id == kNumberOverflow;
    return false;
  }

  bool TooDeep() const { return tooDeep_; }
  bool Overflow() const { return overflow_; }

 private:
  bool Value(JsonShape::Kind kind, std::string* text = nullptr) {
    if (depth_ == 0) {
      out_.kind = kind;
    } else if (depth_ == 1 && out_.kind == JsonShape::Kind::Array) {
      if (out_.elements == 0) {
        if (text) {
          out_.firstIsString = true;
          out_.first = std::move(*text);
          if (masked_) UnmaskSurrogates(out_.first);
        }
      }
      ++out_.elements;
    }
    return true;
  }
  bool Enter() {
    if (++depth_ > maxDepth_) tooDeep_ = true;
    return true;
  }
  bool Leave() {
    --depth_;
    return true;
  }

  JsonShape& out_;
  int maxDepth_;
  bool masked_;
  int depth_ = 0;
  bool tooDeep_ = false;
  bool overflow_ = false;
};

}  // namespace

JsonShape InspectJson(std::string_view text, int maxDepth) {
  JsonShape shape;
  const std::optional<std::string> masked = MaskSurrogates(text);
  const std::string_view input = masked ? std::string_view(*masked) : text;
  ShapeSax sax(shape, maxDepth, masked.has_value());
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(input.begin(), input.end(), &sax, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception& e) {
    // The SAX path reports errors through parse_error; this only guards allocation failures.
    shape.error = e.what();
  }
  if (!ok) {
    if (sax.Overflow()) return JsonShape{JsonShape::Kind::Overflow, 0, false, {}, shape.error};
    if (shape.error.empty()) shape.error = "invalid JSON";
    return JsonShape{JsonShape::Kind::Invalid, 0, false, {}, shape.error};
  }
  if (sax.TooDeep())
    return JsonShape{JsonShape::Kind::TooDeep, 0, false, {}, "JSON nested deeper than " + std::to_string(maxDepth) + " levels"};
  return shape;
}

}  // namespace sio
