#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

// A private table between two friends, as the server last described it: the code of the table
// the user opened ("FTR") or took ("FJR"), its bet and lifetime, and the last refusal ("FX").
// Process-wide, like the other online records. The readers are strict: a reply must carry exactly
// its keys, with a code of six characters of the server's alphabet and a known refusal; anything
// else throws MessageError, and the dispatcher drops the message with a debug line, leaving the
// record as it was.
//
// Also the request "FJ" and the code a browser's page address
// brought in. Not the screens: the code panels are the shell's (GameControllerFriends.cpp).
struct FriendTable {
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXY23456789";
  static constexpr std::size_t kCodeLength = 6;

  static std::string code;  // the table's code ("FTR", "FJR")
  static int coins;         // its bet
  static int seconds;       // how long the code lives ("FTR")
  static std::string why;   // the last refusal's reason ("FX")
  static std::string refusedCode;  // the code that refusal names ("" when none)
  // A code the page's address carried (`?code=`), kept until the Enter-code panel takes it.
  static std::string linkCode;
  // The page's address links start from (`<origin>/play/`); empty outside a browser.
  static std::string linkBase;

  static void ReadFTR(const nlohmann::ordered_json* data);
  static void ReadFJR(const nlohmann::ordered_json* data);
  static void ReadFX(const nlohmann::ordered_json* data);
  // Every reason the server gives in "FX".
  static bool KnownWhy(std::string_view reason);

  // What a player typed or a link carried, as a code is compared: ASCII letters upper-cased,
  // anything but letters and digits dropped, cut to kCodeLength.
  static std::string Normalised(std::string_view typed);
  static bool IsCode(std::string_view text);
  // The code of a page address's query (`?code=k7mq2x&...`), normalised; empty when it carries
  // none or not a whole code.
  static std::string CodeOfQuery(std::string_view query);

  // "FJ" {"code":"<code>"}. "FT" carries a bet as "BTC" does and "FC" nothing, as "BL"
  // (OnlineRequests).
  static nlohmann::ordered_json FJData(std::string_view tableCode);
};

}  // namespace game
