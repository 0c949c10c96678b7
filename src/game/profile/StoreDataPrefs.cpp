/*
 * Writes the four profile values to the preference store, then passes the same values to the
 * PlayerData setter chosen by the login type. Without a running engine it returns before both
 * steps, so PlayerData stays untouched as well.
 */
#include "game/profile/StoreDataPrefs.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/store/PrefStore.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/PrefKeys.hpp"

namespace game {

void StoreDataPrefs::SavePlayerData(std::string_view ult, std::string_view uName, std::string_view uPPId,
                                    std::string_view uCoins) {
  auto* engine = engine::Engine::Current();
  if (!engine) {
    engine::Log::Debug("profile not saved: no engine is running");
    return;
  }
  auto& prefs = engine->GetPrefs();
  prefs.SetString(PrefKeys::kUserLoginType, ult);
  prefs.SetString(PrefKeys::kUserName, uName);
  prefs.SetString(PrefKeys::kUserProfilePic, uPPId);
  prefs.SetString(PrefKeys::kUserCoins, uCoins);
  // The key is created here but not overwritten: a value already stored stays, whatever it is.
  if (!prefs.HasKey(PrefKeys::kIsFirstTime)) prefs.SetString(PrefKeys::kIsFirstTime, "False");

  // Both comparisons are exact and case-sensitive.
  if (ult == PrefKeys::kLoginGuest) {
    PlayerData::SaveGuestUserData(ult, uName, uPPId, uCoins);
  } else if (ult == PrefKeys::kLoginSocial) {
    PlayerData::SaveFBUserData(ult, uName, uPPId, uCoins);
  } else {
    engine::Log::Debug("profile stored but not taken into PlayerData: unknown login type \"" + std::string(ult) +
                       "\"");
  }
}

}  // namespace game
