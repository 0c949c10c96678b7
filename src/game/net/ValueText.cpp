/*
 * Turns JSON values into text, ints and bools by two routes. The Read functions for scalars look a
 * key up with Find, take its TextForm and parse that text. The ValueTo functions get a value
 * already in hand; those for int and bool switch on its JSON type. The Tolerant forms fall back to
 * 0 or false for text that does not parse, but a missing or null key still throws there.
 */
#include "game/net/ValueText.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/Ascii.hpp"
#include "base/Quoted.hpp"
#include "game/net/MessageError.hpp"

namespace game {
namespace {

using Json = nlohmann::ordered_json;

using base::Quoted;
using base::TrimBlanks;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (base::LowerAscii(a[i]) != base::LowerAscii(b[i])) return false;
  return true;
}

// A floating-point number as decimal text: whole values without a fraction ("250", not "250.0"),
// others in their shortest exact form.
std::string FloatText(double value) {
  // The finite test keeps NaN and infinity away from the cast, and below 1e15 a whole double fits
  // int64 exactly. So 250.0 gives "250", while 0.5 goes to dump().
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  return Json(value).dump();
}

const Json& Find(const Json* data, std::string_view key) {
  if (data == nullptr || !data->is_object()) throw MessageError("no data object to read " + Quoted(key) + " from");
  const auto it = data->find(key);
  if (it == data->end()) throw MessageError(Quoted(key) + " is missing");
  return *it;
}

}  // namespace

std::optional<std::string> TextForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      // Null is left to the caller: ReadText throws on it, ValueToText makes it empty text.
      return std::nullopt;
    case Json::value_t::string:
      return value.get_ref<const std::string&>();
    case Json::value_t::boolean:
      // ParseBool ignores case, so these capitalised words read back as booleans.
      return std::string(value.get<bool>() ? "True" : "False");
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return FloatText(value.get<double>());
    default:
      throw MessageError(std::string("a value of type ") + value.type_name() + " has no text form");
  }
}

// Strips every quote at both ends, not just one pair; quotes inside the text stay.
std::string TrimQuotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

// Takes surrounding blanks, at most one sign, then decimal digits only: " -12 " gives -12, while
// "12.0", "+" and empty text give nullopt.
std::optional<int> ParseInt(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Tested after each digit, so a long text cannot overflow the int64. The + 1 lets 2147483648
    // pass, which is valid only with a minus sign; the range test after the loop refuses it
    // without one.
    if (magnitude > std::int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> ParseBool(std::string_view text) {
  text = TrimBlanks(text);
  if (EqualsNoCase(text, "true")) return true;
  if (EqualsNoCase(text, "false")) return false;
  return std::nullopt;
}

int TolerantInt(std::string_view text) { return ParseInt(text).value_or(0); }

bool TolerantBool(std::string_view text) { return ParseBool(text).value_or(false); }

std::string ReadText(const Json* data, std::string_view key) {
  const Json& value = Find(data, key);
  std::optional<std::string> text;
  try {
    text = TextForm(value);
  } catch (const MessageError& error) {
    // TextForm does not know the key, so it is added to the message here.
    throw MessageError(Quoted(key) + ": " + error.what());
  }
  if (!text) throw MessageError(Quoted(key) + " is null");
  return *std::move(text);
}

std::string ReadTrimmedText(const Json* data, std::string_view key) { return TrimQuotes(ReadText(data, key)); }

// The number 3.5 becomes the text "3.5", which ParseInt refuses, so the result is 0 and not a
// rounded value.
int ReadTolerantInt(const Json* data, std::string_view key) { return TolerantInt(ReadTrimmedText(data, key)); }

bool ReadTolerantBool(const Json* data, std::string_view key) { return TolerantBool(ReadTrimmedText(data, key)); }

// Goes through text, so the number 1 becomes "1" and throws here, whereas ValueToBool takes it as
// true.
bool ReadStrictBool(const Json* data, std::string_view key) {
  const std::string text = ReadText(data, key);
  const std::optional<bool> value = ParseBool(text);
  if (!value) throw MessageError(Quoted(key) + " is not a boolean: " + Quoted(text));
  return *value;
}

// The reference points into the caller's JSON and is valid only as long as that is.
const Json& ReadObject(const Json* data, std::string_view key) {
  const Json& value = Find(data, key);
  if (!value.is_object()) throw MessageError(Quoted(key) + " is not an object");
  return value;
}

int ValueToInt(const Json& value, std::string_view what) {
  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  switch (value.type()) {
    case Json::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      // Each break in this switch leads to the shared throw at the end.
      if (number < kMin || number > kMax) break;
      return static_cast<int>(number);
    }
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(kMax)) break;
      return static_cast<int>(number);
    }
    case Json::value_t::number_float: {
      // rint rounds halves to the even neighbour in the default rounding mode.
      const double rounded = std::rint(value.get<double>());
      // The negated form also refuses NaN, for which both comparisons are false. 2147483647.4
      // rounds down and passes; 2147483647.5 rounds to 2147483648 and is refused.
      if (!(rounded >= kMin && rounded <= kMax)) break;
      return static_cast<int>(rounded);
    }
    case Json::value_t::string:
      if (const auto number = ParseInt(value.get_ref<const std::string&>())) return *number;
      break;
    default:
      break;
  }
  throw MessageError(Quoted(what) + " is not a 32-bit integer: " + value.dump());
}

bool ValueToBool(const Json& value, std::string_view what) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return value.get<double>() != 0.0;
    case Json::value_t::string:
      // Only the words true and false count in a string: "1" throws, though the number 1 is true.
      if (const auto flag = ParseBool(value.get_ref<const std::string&>())) return *flag;
      break;
    default:
      break;
  }
  throw MessageError(Quoted(what) + " is not a boolean: " + value.dump());
}

std::string ValueToText(const Json& value, std::string_view what) {
  try {
    return TextForm(value).value_or(std::string());
  } catch (const MessageError& error) {
    throw MessageError(Quoted(what) + ": " + error.what());
  }
}

}  // namespace game
