#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sio {

// JSON text as the JavaScript peers read and write it. Their strings are UTF-16 and may hold a lone
// surrogate (text cut in the middle of an emoji); JSON.stringify writes one as an escape such as
// `\ud800` and JSON.parse reads it back. nlohmann refuses such escapes, so here a lone surrogate is
// held in a std::string as its three-byte WTF-8 form (U+D800 as ED A0 80) and written back as the
// same escape, so it makes the round trip unchanged. Reading is otherwise plain nlohmann; writing
// follows JSON.stringify (DumpJson). Not a JSON library of its own: grammar, parsing and documents
// are nlohmann's.

// Parses one JSON value; false on failure, with nlohmann's message in `error`.
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error);

// Compact JSON as JSON.stringify writes the value a JavaScript peer would hold: lone surrogates
// (WTF-8) as `\udxxx` escapes, other invalid UTF-8 replaced by U+FFFD; floating-point numbers in
// JavaScript's form (1500 not 1500.0, 1e+21, non-finite as null); integer-like keys ("0" to
// "4294967294") first, ascending, then the others in insertion order, as JavaScript orders an
// object's keys. Integers are written exactly: past 2^53 a JavaScript peer reads them rounded, as
// it reads its own. Never thrown on.
std::string DumpJson(const nlohmann::ordered_json& value);
void DumpJson(const nlohmann::ordered_json& value, std::string& out);  // appends
// Appends `text` as a JSON string value, in the same form.
void DumpJsonString(std::string_view text, std::string& out);

// For readers that parse on their own (SAX, streams). A lone surrogate escape in a string of `text` becomes a pair of
// escapes nlohmann accepts (a marker noncharacter and a private-use character); nullopt when the
// text needs no such change. UnmaskSurrogates turns a string decoded from masked text back into
// what JavaScript holds, lone surrogates as WTF-8.
std::optional<std::string> MaskSurrogates(std::string_view text);
void UnmaskSurrogates(std::string& decoded);
void UnmaskSurrogates(nlohmann::ordered_json& document);  // every string and key in it

}  // namespace sio
