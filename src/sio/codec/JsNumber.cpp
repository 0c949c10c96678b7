/*
 * Writes doubles the way JavaScript prints them and scans JSON number literals in place. The
 * writer takes the shortest round-trip digits and only rearranges them, so no rounding happens
 * here. On the reading side NullOverflowingNumbers walks a JSON text, lets JsonNumberLength
 * delimit a candidate and JsonNumberValue evaluate it, and replaces the literals that come out
 * infinite. The functions share no state.
 */
#include "sio/codec/JsNumber.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/Ascii.hpp"
#include "base/FloatChars.hpp"

namespace sio {
namespace {

using base::IsDigit;

std::size_t Digits(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - at;
}

}  // namespace

std::string JsNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // -0 too
  if (value < 0) return "-" + JsNumberText(-value);
  // The shortest digits that read back as `value`, as d.ddde±x.
  char buffer[32];
  const auto end = base::ToCharsScientific(buffer, buffer + sizeof buffer, value).ptr;
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = scientific.find('e');
  std::string digits(1, scientific[0]);
  if (e > 1) digits.append(scientific.substr(2, e - 2));
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so a '+' is stepped over; `1.5e+03` gives digits
  // 15 and exponent 3.
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(), exponent);
  // value = 0.digits × 10^n, with k digits.
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;
  // 1500 has k = 2 and n = 4, so two zeros are appended; 123.45 has n = 3 and is split after the
  // third digit; 0.1 has n = 0 and takes the `0.` form; 1.5e-7 has n = -6 and falls through to the
  // exponent form.
  if (k <= n && n <= 21) return digits + std::string(static_cast<std::size_t>(n - k), '0');
  if (0 < n && n <= 21) return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
  if (-6 < n && n <= 0) return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  const int shown = n - 1;
  std::string text(1, digits[0]);
  if (k > 1) text += "." + digits.substr(1);
  text += shown < 0 ? "e-" : "e+";
  text += std::to_string(shown < 0 ? -shown : shown);
  return text;
}

std::size_t JsonNumberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t whole = Digits(text, i);
  // A leading zero must stand alone: `0.5` passes, while `05` and a bare `-` count as no number.
  if (whole == 0 || (whole > 1 && text[i] == '0')) return 0;
  i += whole;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = Digits(text, i + 1);
    if (fraction == 0) return 0;
    i += 1 + fraction;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t at = i + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = Digits(text, at);
    if (exponent == 0) return 0;
    i = at + exponent;
  }
  return i;
}

double JsonNumberValue(std::string_view literal) {
  // strtod, as nlohmann reads numbers: ±HUGE_VAL beyond the range, 0 below it, as JavaScript has it.
  const std::string terminated(literal);
  // strtod needs a terminator, which a view into a longer text lacks.
  return std::strtod(terminated.c_str(), nullptr);
}

std::optional<std::string> NullOverflowingNumbers(std::string_view text) {
  std::string out;
  bool changed = false;
  // Input before `copied` is already accounted for in `out`: for `[1e400,2]` the `[` and `null` go
  // out, `copied` becomes 6 and the tail `,2]` follows at the end.
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      // Skip the string, escapes included; an unterminated one is the parser's to refuse.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (c != '-' && !IsDigit(c)) {
      ++i;
      continue;
    }
    const std::size_t length = JsonNumberLength(text.substr(i));
    if (length == 0) {
      ++i;
      continue;
    }
    if (std::isinf(JsonNumberValue(text.substr(i, length)))) {
      out.append(text.substr(copied, i - copied));
      out += "null";
      copied = i + length;
      changed = true;
    }
    i += length;
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

}  // namespace sio
