#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

// How the handlers read the values of server messages. Every value is first taken in its text
// form (a string unchanged, a number as its decimal text, a boolean as "True" or "False", null as
// absent) and then converted, so numbers may arrive as JSON numbers or as numeric text.
//
// The Read... functions take a message's "data" object (null when the message had none) and a key;
// they throw MessageError naming the key and the reason when the value is missing or unreadable, which
// abandons the message. The conversions on text never look at the message.
//
// Not here: the mapping of nested objects onto records (ObjectExtensions).

// The text form of a value; empty optional for null. Objects and arrays have no text form (throws).
std::optional<std::string> TextForm(const nlohmann::ordered_json& value);

// The text with every double-quote character at its start and at its end removed.
std::string TrimQuotes(std::string_view text);

// Integer text: optional surrounding blanks, an optional sign, decimal digits, within 32 bits.
std::optional<int> ParseInt(std::string_view text);
// Boolean text: "True" or "False" in any letter case (surrounding blanks allowed).
std::optional<bool> ParseBool(std::string_view text);

// Tolerant conversions: text that does not parse gives 0 or false.
int TolerantInt(std::string_view text);
bool TolerantBool(std::string_view text);

// The value under `key` of `data`, as text. Throws when `data` is null, the key is absent or the
// value is null (or an object or array).
std::string ReadText(const nlohmann::ordered_json* data, std::string_view key);
// As ReadText, with the surrounding double quotes removed (TrimQuotes).
std::string ReadTrimmedText(const nlohmann::ordered_json* data, std::string_view key);
// Trimmed text, converted tolerantly.
int ReadTolerantInt(const nlohmann::ordered_json* data, std::string_view key);
bool ReadTolerantBool(const nlohmann::ordered_json* data, std::string_view key);
// Text (not trimmed) that must read "True" or "False" in any letter case; throws otherwise.
bool ReadStrictBool(const nlohmann::ordered_json* data, std::string_view key);
// The object under `key`; throws when it is absent or not an object.
const nlohmann::ordered_json& ReadObject(const nlohmann::ordered_json* data, std::string_view key);

// Record property conversions (ObjectExtensions). `what` names the value in the error.
// Int: a JSON number rounded to the nearest whole number (halves to even) or integer text, 32-bit.
int ValueToInt(const nlohmann::ordered_json& value, std::string_view what);
// Bool: a JSON boolean, a number (non-zero is true) or "True"/"False" text in any letter case.
bool ValueToBool(const nlohmann::ordered_json& value, std::string_view what);
// Text: the text form; null gives the empty (absent) text.
std::string ValueToText(const nlohmann::ordered_json& value, std::string_view what);

}  // namespace game
