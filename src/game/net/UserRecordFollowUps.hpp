#pragma once

#include <string>

namespace game {

// Where the user records hand over to the screens: the one place that knows which screen operation
// follows a stored record. Not a record holder itself.
struct UserRecordFollowUps {
  // The reward-video counters that came inside a user record ("video").
  static void StoreVideoCounters(std::string videocnt, std::string vcoins, std::string nextvideo);
  // After "SPR": the home screen (with the daily bonus when one is due).
  static void AfterSignIn();
  // After "OMR": the daily-bonus check of the online path (the lobby's colour panel follows from the
  // online handlers).
  static void AfterOnlineEntry();
};

}  // namespace game
