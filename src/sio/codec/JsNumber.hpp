#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sio {

// Numbers as the JavaScript peers write and read them, where that differs from nlohmann: the
// text of a number (String(x), which is also JSON.stringify's form of a finite number) and the
// literals beyond the double range, which JSON.parse takes as Infinity (written back as null)
// while nlohmann refuses them. Not a number parser of its own: the values come from strtod.

// ECMAScript's Number::toString: "1500", "0.1", "1e+21", "1.5e-7"; "NaN", "Infinity", "-Infinity".
std::string JsNumberText(double value);

// The length of the JSON number literal that starts `text`; 0 when none starts it.
std::size_t JsonNumberLength(std::string_view text);

// The value of a JSON number literal as JavaScript holds it (±Infinity beyond the double range).
double JsonNumberValue(std::string_view literal);

// `text` with every number literal beyond the double range replaced by `null`, which is what a
// JavaScript peer that parsed it would send on; nullopt when there is none. Strings are left alone.
std::optional<std::string> NullOverflowingNumbers(std::string_view text);

}  // namespace sio
