#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// What the server accepts as a user's name and picture, and as the ids that arrive from outside.
// Pure checks: nothing here touches state.

// The name as it is stored and shown: valid UTF-8 with its control characters, bidi embeddings,
// overrides and isolates (U+202A-U+202E, U+2066-U+2069) and tag characters (U+E0000-U+E007F)
// taken out (a tab or line break becomes a space), trimmed of surrounding white space, and then 1
// to 20 characters (code points) long; otherwise (not UTF-8, blank, too long) nothing.
std::optional<std::string> CleanUserName(std::string_view raw);

// A guest's picture is an avatar number "1" to "30", written plainly.
bool IsAvatarPicture(std::string_view pp);
// A social picture is an https address of at most 512 bytes, with a host, printable ASCII only.
bool IsSocialPicture(std::string_view pp);
// The picture rule of a login type ("Guest": avatar, "FB": social address or avatar).
bool IsPictureFor(std::string_view loginType, std::string_view pp);

// [A-Za-z0-9_-]{1,64}: match ids, ad event ids, the user ids of the ad callback.
bool IsWireId(std::string_view id);
// A login key (device id or social id): 1 to 128 bytes of valid UTF-8 without control characters.
bool IsLoginKey(std::string_view key);

// 1 to maxBytes bytes of valid UTF-8 without control characters (operator notes, keys).
bool IsCleanText(std::string_view text, std::size_t maxBytes);

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace server
