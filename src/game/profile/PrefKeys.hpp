#pragma once

#include <string_view>

namespace game {

// Every key the game keeps in the preference store, in one place. Values are text unless noted.
// No key is ever deleted. Other parts of the game use these names; they are never spelled twice.
struct PrefKeys {
  static constexpr std::string_view kUserLoginType = "userlogintype";  // "Guest" or "FB" as a rule
  static constexpr std::string_view kUserName = "username";
  static constexpr std::string_view kUserProfilePic = "userprofilepic";  // avatar number or picture URL
  static constexpr std::string_view kUserCoins = "usercoins";            // decimal text
  static constexpr std::string_view kIsFirstTime = "isFirstTime";        // "False"; only presence counts
  static constexpr std::string_view kIsSoundOn = "IsSoundOn";            // integer: 1 on, 0 off, absent on
  static constexpr std::string_view kTotalWin = "TotalWin";              // integer: wins against the computer
  static constexpr std::string_view kBoardSize = "BoardSize";            // integer: 5, 7 or 9; absent 7
  static constexpr std::string_view kComputerLevel = "ComputerLevel";    // "Normal" or "Hard"; absent Normal

  static constexpr std::string_view kLoginGuest = "Guest";
  static constexpr std::string_view kLoginSocial = "FB";
};

}  // namespace game
