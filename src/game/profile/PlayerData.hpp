#pragma once

#include <string>
#include <string_view>

namespace game {

// The signed-in user's profile for the whole process: every value is text, including the coin
// balance. Each member is a public static field, which is its getter and setter at once; all start
// as empty text, which reads as unset. It is not the stored profile: StoreDataPrefs writes that and
// mirrors it here. Nothing validates the values.
//
// `at` is the social sign-in access token: a credential. It is never logged or shown.
class PlayerData {
 public:
  static std::string _myid;     // the user's id on the game server; empty until the server answered
  static std::string ultType;   // "Guest" or "FB"
  static std::string userName;
  static std::string ppID;      // avatar number ("1".."30") or social picture URL
  static std::string myCoins;   // decimal text
  static std::string sno;       // device unique identifier
  static std::string det;       // platform name
  static std::string device;    // device model
  static std::string at;        // social access token (credential)
  static std::string email;
  static std::string gender;
  static std::string fId;

  // Both set ultType, userName, ppID and myCoins; callers pick one by login type.
  static void SaveGuestUserData(std::string_view ult, std::string_view uName, std::string_view uPPId,
                                std::string_view uCoins);
  static void SaveFBUserData(std::string_view ult, std::string_view uName, std::string_view uPPId,
                             std::string_view uCoins);

  // True when the server has told us who the user is.
  static bool HasUserId() { return !_myid.empty(); }
};

}  // namespace game
