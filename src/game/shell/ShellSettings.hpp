#pragma once

#include <array>
#include <string_view>

namespace game {

// The external addresses the shell opens, built into the game as settings (no configuration file
// is read). Store pages of this game are the store's prefix followed by the application identifier
// the device reports.
struct ShellSettings {
  static constexpr std::string_view kFacebookPage = "https://www.facebook.com/SOSQuorvel";
  static constexpr std::string_view kTwitterPage = "https://twitter.com/QuorvelGames";
  static constexpr std::string_view kAndroidStorePrefix = "https://play.google.com/store/apps/details?id=";
  static constexpr std::string_view kAppleStorePrefix = "https://apps.apple.com/app/";

  struct OtherGame {
    std::string_view key;  // what the button passes to OpenGame
    std::string_view storePage;
  };
  // Compared exactly, in this order.
  static constexpr std::array<OtherGame, 6> kOtherGames{{
      {"Ostrelle", "https://play.google.com/store/apps/details?id=com.quorvel.ostrelle"},
      {"Ostrelle2", "https://play.google.com/store/apps/details?id=com.quorvel.ostrelle2"},
      {"Vossik", "https://play.google.com/store/apps/details?id=com.quorvel.vossik"},
      {"Drumlet", "https://play.google.com/store/apps/details?id=com.quorvel.drumlet"},
      {"Kivver", "https://play.google.com/store/apps/details?id=com.quorvel.kivver"},
      {"Zembrak", "https://play.google.com/store/apps/details?id=com.quorvel.zembrak"},
  }};
};

}  // namespace game
