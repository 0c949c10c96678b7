/*
 * Turns JSON values from match messages into checked C++ values, or throws MessageError. Text is
 * the base: Int, Number and Bool parse what it returns, so a number and its quoted form read
 * alike. Array, Object and Payload check only the outer shape and hand back a reference, and the
 * pair readers combine both kinds of check.
 */
#include "game/online/OnlineValue.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Ascii.hpp"
#include "base/FloatChars.hpp"
#include "base/Quoted.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

using base::Quoted;

}  // namespace

std::string OnlineValue::Text(const nlohmann::ordered_json& value, std::string_view what) {
  // Containers are refused before the conversion, with their JSON type in the message, so a
  // missing text below is reported as null.
  if (value.is_object() || value.is_array())
    throw MessageError(Quoted(what) + " is " + value.type_name() + ", not a value");
  std::optional<std::string> text = TextForm(value);
  if (!text) throw MessageError(Quoted(what) + " is null");
  return *text;
}

int OnlineValue::Int(const nlohmann::ordered_json& value, std::string_view what) {
  const std::string text = Text(value, what);
  const std::optional<int> number = ParseInt(text);
  if (!number) throw MessageError(Quoted(what) + " \"" + text + "\" is not a 32-bit decimal integer");
  return *number;
}

float OnlineValue::Number(const nlohmann::ordered_json& value, std::string_view what) {
  const std::string text = Text(value, what);
  std::string_view digits = base::TrimBlanks(text);
  // A single leading plus is cut off before parsing, so "+1.5" is parsed as "1.5".
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  float number = 0.f;
  const auto [end, error] =
      base::FromChars(digits.data(), digits.data() + digits.size(), number);
  // The parse must use up the whole text: "12s" stops at the "s" and is refused. An infinity or
  // NaN is refused as well, so callers can calculate with the result.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(number))
    throw MessageError(Quoted(what) + " \"" + text + "\" is not a decimal number");
  return number;
}

bool OnlineValue::Bool(const nlohmann::ordered_json& value, std::string_view what) {
  const std::string text = Text(value, what);
  const std::optional<bool> flag = ParseBool(text);
  if (!flag) throw MessageError(Quoted(what) + " \"" + text + "\" is neither True nor False");
  return *flag;
}

const nlohmann::ordered_json& OnlineValue::Array(const nlohmann::ordered_json& value, std::string_view what) {
  // The reference returned is the argument itself, so it lives only as long as the caller's JSON.
  if (!value.is_array()) throw MessageError(Quoted(what) + " is " + value.type_name() + ", not an array");
  return value;
}

const nlohmann::ordered_json& OnlineValue::Object(const nlohmann::ordered_json& value, std::string_view what) {
  if (!value.is_object()) throw MessageError(Quoted(what) + " is " + value.type_name() + ", not an object");
  return value;
}

const nlohmann::ordered_json& OnlineValue::Payload(const nlohmann::ordered_json* data, std::string_view event) {
  // The pointer is tested first, so a message without data throws here instead of being
  // dereferenced.
  if (!data || !data->is_object()) throw MessageError(std::string(event) + " has no data object");
  return *data;
}

std::pair<int, int> OnlineValue::IntPair(const nlohmann::ordered_json& value, std::string_view what) {
  const nlohmann::ordered_json& pair = Array(value, what);
  // Only the first two elements count: [2,3,9] gives {2,3}, while [2] throws.
  if (pair.size() < 2) throw MessageError(Quoted(what) + " holds " + std::to_string(pair.size()) + " values, not 2");
  return {Int(pair[0], what), Int(pair[1], what)};
}

std::string OnlineValue::CellName(const nlohmann::ordered_json& value, std::string_view what) {
  const nlohmann::ordered_json& pair = Array(value, what);
  if (pair.size() < 2) throw MessageError(Quoted(what) + " holds " + std::to_string(pair.size()) + " values, not 2");
  // The elements stay text and are not checked as integers: [2,3] and ["2","3"] both give
  // "Cell[2,3]".
  return "Cell[" + Text(pair[0], what) + "," + Text(pair[1], what) + "]";
}

}  // namespace game
