#pragma once

#include <string_view>

namespace game {

// Writes the profile to the running engine's preference store and mirrors it into PlayerData.
// Callers: guest-profile creation, the profile-edit save, and the server's user records (which set
// PlayerData::_myid first). It stores whatever it is given, unchecked.
class StoreDataPrefs {
 public:
  // 1. "userlogintype", "username", "userprofilepic", "usercoins" = the four values;
  // 2. "isFirstTime" = "False" when absent;
  // 3. PlayerData filled for "Guest" or "FB"; any other login type leaves PlayerData alone.
  static void SavePlayerData(std::string_view ult, std::string_view uName, std::string_view uPPId,
                             std::string_view uCoins);
};

}  // namespace game
