#include "sio/codec/JsonText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "sio/codec/JsNumber.hpp"

namespace sio {
namespace {

using Json = nlohmann::ordered_json;

// A noncharacter: never meaningful in interchanged text, so a fine escape marker. A genuine one in
// the input is doubled, which keeps the masking reversible whatever the text holds.
constexpr unsigned kMarker = 0xFDD0;
// The marker as raw bytes and as a JSON escape; both must follow `kMarker`, since masking writes
// the escape and unmasking looks for the bytes the parser decodes it to.
constexpr std::string_view kMarkerUtf8 = "\xEF\xB7\x90";
constexpr std::string_view kMarkerEscape = "\\ufdd0";
// Surrogates D800..DFFF travel as the private-use characters E000..E7FF behind the marker.
constexpr unsigned kPrivateBase = 0xE000;

constexpr char kHex[] = "0123456789abcdef";

// Reads exactly four hex digits of either case; nullopt when the text ends early or another
// character turns up, which MaskSurrogates treats as a broken escape.
std::optional<unsigned> Hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

void AppendEscape(std::string& out, unsigned unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

// Valid for U+0800 to U+FFFF only. It does not refuse surrogates, which unmasking relies on:
// 0xD800 becomes ED A0 80.
void AppendUtf8Of3(std::string& out, unsigned cp) {
  out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

bool IsHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// False past the end, so SequenceAt needs no length checks of its own. The bounds narrow the
// second byte where the lead byte demands it.
bool Continuation(std::string_view s, std::size_t at, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
  if (at >= s.size()) return false;
  const auto c = static_cast<unsigned char>(s[at]);
  return c >= lo && c <= hi;
}

// The length of the UTF-8 sequence at `at` (0 when it is not one); a surrogate in its three-byte
// form counts as a sequence and sets `surrogate`.
std::size_t SequenceAt(std::string_view s, std::size_t at, bool& surrogate) {
  surrogate = false;
  const auto c = static_cast<unsigned char>(s[at]);
  // C0 and C1 are left out because they could only start overlong forms; the raised lower bounds
  // after E0 and F0 refuse the same, and the 8F limit after F4 stops at U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) return Continuation(s, at + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    if (!Continuation(s, at + 1, lo) || !Continuation(s, at + 2)) return 0;
    surrogate = c == 0xED && static_cast<unsigned char>(s[at + 1]) >= 0xA0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return Continuation(s, at + 1, lo, hi) && Continuation(s, at + 2) && Continuation(s, at + 3) ? 4 : 0;
  }
  return 0;
}

// True for a byte that goes out as it is: printable ASCII other than the quote and the backslash.
bool Plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Bytes that form no sequence become U+FFFD one at a time, so the output is valid UTF-8 whatever
// comes in; well-formed non-ASCII text is copied unescaped.
void WriteString(std::string_view s, std::string& out) {
  out.push_back('"');
  for (std::size_t i = 0; i < s.size();) {
    // Most text needs no escape: copy each such run in one piece.
    std::size_t run = i;
    while (run < s.size() && Plain(static_cast<unsigned char>(s[run]))) ++run;
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      if (i == s.size()) break;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: AppendEscape(out, c);
      }
      ++i;
      continue;
    }
    bool surrogate = false;
    const std::size_t length = SequenceAt(s, i, surrogate);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (surrogate) {
      const unsigned unit = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      AppendEscape(out, unit);
    } else {
      out.append(s.substr(i, length));
    }
    i += length;
  }
  out.push_back('"');
}

// The longest 64-bit integers take 20 characters, sign included, so 24 suffice and the error code
// of to_chars needs no look.
template <class Number>
void WriteNumber(Number number, std::string& out) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// An array index as JavaScript defines it ("0" to "4294967294" in canonical form): objects list
// such keys first, in ascending order, before the others in insertion order.
std::optional<std::uint32_t> ArrayIndex(std::string_view key) {
  // Ten digits at most keep the sum far inside 64 bits before the range check. `0` and `42` pass;
  // `042`, the empty key and `4294967295` do not.
  if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  std::uint64_t index = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (index > 4294967294u) return std::nullopt;
  return static_cast<std::uint32_t>(index);
}

void Write(const Json& value, std::string& out);

// `first` belongs to the caller and carries over between its loops, so the comma is right even
// when the index keys and the rest are written separately.
void WriteMember(const std::string& key, const Json& value, bool& first, std::string& out) {
  if (!first) out.push_back(',');
  first = false;
  WriteString(key, out);
  out.push_back(':');
  Write(value, out);
}

// Keys `b`, `10`, `2`, `a` come out as `2`, `10`, `b`, `a`. The sort need not be stable: canonical
// spelling gives different keys different indexes.
void WriteObject(const Json& value, std::string& out) {
  out.push_back('{');
  bool first = true;
  std::vector<std::pair<std::uint32_t, Json::const_iterator>> indexed;
  for (auto it = value.begin(); it != value.end(); ++it)
    if (auto index = ArrayIndex(it.key())) indexed.emplace_back(*index, it);
  if (indexed.empty()) {
    for (auto it = value.begin(); it != value.end(); ++it) WriteMember(it.key(), it.value(), first, out);
  } else {
    std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, it] : indexed) WriteMember(it.key(), it.value(), first, out);
    for (auto it = value.begin(); it != value.end(); ++it)
      if (!ArrayIndex(it.key())) WriteMember(it.key(), it.value(), first, out);
  }
  out.push_back('}');
}

void Write(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object:
      WriteObject(value, out);
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const Json& element : value) {
        if (!first) out.push_back(',');
        first = false;
        Write(element, out);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::string:
      WriteString(value.get_ref<const std::string&>(), out);
      return;
    case Json::value_t::number_integer:
      WriteNumber(value.get<std::int64_t>(), out);
      return;
    case Json::value_t::number_unsigned:
      WriteNumber(value.get<std::uint64_t>(), out);
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      // JSON has no text for infinities and NaN, hence null. A float with a whole value loses its
      // fraction: 3.0 is written `3`.
      out += std::isfinite(number) ? JsNumberText(number) : "null";
      return;
    }
    default:  // binary, discarded: nlohmann's own form
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
  }
}

}  // namespace

// An explicit stack: documents may be deep.
void UnmaskSurrogates(Json& root) {
  std::vector<Json*> stack{&root};
  while (!stack.empty()) {
    Json* value = stack.back();
    stack.pop_back();
    if (value->is_string()) {
      UnmaskSurrogates(value->get_ref<std::string&>());
    } else if (value->is_array()) {
      for (Json& element : *value) stack.push_back(&element);
    } else if (value->is_object()) {
      bool keys = false;
      for (auto it = value->begin(); it != value->end() && !keys; ++it)
        keys = it.key().find(kMarkerUtf8) != std::string::npos;
      if (keys) {
        // Keys cannot change in place: the object is rebuilt in the same order.
        Json rebuilt = Json::object();
        for (auto it = value->begin(); it != value->end(); ++it) {
          std::string key = it.key();
          UnmaskSurrogates(key);
          rebuilt[key] = std::move(it.value());
        }
        *value = std::move(rebuilt);
      }
      // Child pointers are taken only after a possible rebuild, which would have left them
      // dangling. A container is not altered again once its children are on the stack.
      for (auto it = value->begin(); it != value->end(); ++it) stack.push_back(&it.value());
    }
  }
}

// Returns nullopt when nothing had to change, which tells ParseJson to use the original text and
// skip unmasking. It does not validate: broken JSON is passed along for the parser to report.
std::optional<std::string> MaskSurrogates(std::string_view text) {
  if (text.find("\\u") == std::string_view::npos && text.find(kMarkerUtf8) == std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(text.size() + 16);
  bool changed = false;
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!inString) {
      inString = c == '"';
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '"') {
      inString = false;
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '\\') {
      std::optional<unsigned> unit;
      if (i + 1 < text.size() && text[i + 1] == 'u') unit = Hex4(text, i + 2);
      if (!unit) {
        // Another escape, or a broken one the parser will refuse: the next byte goes with it.
        out.append(text.substr(i, 2));
        i += 2;
        continue;
      }
      // Hex4 has succeeded, so `i + 6` is at most the size and substr cannot throw. Pairs must be
      // tested first, or the halves of a valid character would be masked apart.
      if (IsHigh(*unit) && text.substr(i + 6, 2) == "\\u") {
        if (auto next = Hex4(text, i + 8); next && IsLow(*next)) {
          out.append(text.substr(i, 12));  // a proper pair
          i += 12;
          continue;
        }
      }
      if (IsHigh(*unit) || IsLow(*unit)) {
        out += kMarkerEscape;
        AppendEscape(out, *unit - 0xD800 + kPrivateBase);
        changed = true;
      } else if (*unit == kMarker) {
        out += kMarkerEscape;
        out += kMarkerEscape;
        changed = true;
      } else {
        out.append(text.substr(i, 6));
      }
      i += 6;
      continue;
    }
    // A raw marker is doubled just like an escaped one, since after parsing the two look alike.
    if (text.substr(i, 3) == kMarkerUtf8) {
      out += kMarkerEscape;
      out += kMarkerEscape;
      changed = true;
      i += 3;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  if (!changed) return std::nullopt;
  return out;
}

// Undoes the masking in one decoded string, left to right: a doubled marker yields one marker, and
// a marker before U+E000 to U+E7FF yields a three-byte surrogate. Consuming both characters at
// once matters: a genuine marker followed by a genuine U+E000 arrives as marker, marker, U+E000
// and must not be read as a surrogate.
void UnmaskSurrogates(std::string& decoded) {
  std::size_t at = decoded.find(kMarkerUtf8);
  if (at == std::string::npos) return;
  std::string out(decoded, 0, at);
  while (at < decoded.size()) {
    if (decoded.compare(at, 3, kMarkerUtf8) != 0) {
      out.push_back(decoded[at++]);
      continue;
    }
    const std::string_view next = std::string_view(decoded).substr(at + 3, 3);
    if (next == kMarkerUtf8) {
      out += kMarkerUtf8;
      at += 6;
      continue;
    }
    if (next.size() == 3 && static_cast<unsigned char>(next[0]) == 0xEE) {
      const unsigned cp = ((static_cast<unsigned char>(next[0]) & 0x0Fu) << 12) |
                          ((static_cast<unsigned char>(next[1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(next[2]) & 0x3Fu);
      if (cp >= kPrivateBase && cp < kPrivateBase + 0x800) {
        AppendUtf8Of3(out, cp - kPrivateBase + 0xD800);
        at += 6;
        continue;
      }
    }
    out += kMarkerUtf8;  // not from masking: kept as it is
    at += 3;
  }
  decoded = std::move(out);
}

// On a parse failure `error` is set and `out` keeps its old value, because the assignment is never
// reached.
bool ParseJson(std::string_view text, Json& out, std::string& error) {
  const std::optional<std::string> masked = MaskSurrogates(text);
  const std::string_view input = masked ? std::string_view(*masked) : text;
  try {
    out = Json::parse(input.begin(), input.end());
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // Without masking the document holds no marker at all, so there is nothing to undo.
  if (masked) UnmaskSurrogates(out);
  return true;
}

std::string DumpJson(const Json& value) {
  std::string out;
  DumpJson(value, out);
  return out;
}

// Appends to `out` without clearing it, so a caller can build a longer text around the value.
void DumpJson(const Json& value, std::string& out) { Write(value, out); }

void DumpJsonString(std::string_view text, std::string& out) { WriteString(text, out); }

}  // namespace sio
