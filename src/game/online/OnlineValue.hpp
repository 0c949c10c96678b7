#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace game {

// Readers for the values of the online match messages. Every number is read from the value's text
// form (a string unchanged, a number as decimal text, a boolean as "True"/"False"), so numbers may
// come as JSON numbers or as numeric text. Each reader throws MessageError naming `what` and the
// reason when the value cannot be read; the dispatcher then abandons the message.
struct OnlineValue {
  // The text form; null, objects and arrays have none.
  static std::string Text(const nlohmann::ordered_json& value, std::string_view what);
  // The text form read as a signed 32-bit decimal integer.
  static int Int(const nlohmann::ordered_json& value, std::string_view what);
  // The text form read as a finite decimal number.
  static float Number(const nlohmann::ordered_json& value, std::string_view what);
  // The text form read as "True" or "False" in any letter case.
  static bool Bool(const nlohmann::ordered_json& value, std::string_view what);
  // The value itself when it is an array / an object.
  static const nlohmann::ordered_json& Array(const nlohmann::ordered_json& value, std::string_view what);
  static const nlohmann::ordered_json& Object(const nlohmann::ordered_json& value, std::string_view what);
  // The payload itself; an absent payload cannot be read.
  static const nlohmann::ordered_json& Payload(const nlohmann::ordered_json* data, std::string_view event);
  // Two values of a pair (cell index, line direction) as integers.
  static std::pair<int, int> IntPair(const nlohmann::ordered_json& value, std::string_view what);
  // The board cell name of a pair: "Cell[" + text + "," + text + "]".
  static std::string CellName(const nlohmann::ordered_json& value, std::string_view what);
};

}  // namespace game
