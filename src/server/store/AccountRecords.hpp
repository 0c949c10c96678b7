#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/store/ServiceRecords.hpp"
#include "server/store/AccountId.hpp"

namespace server {

// Login types as the sign-in forms carry them in "ult".
inline constexpr std::string_view kGuestLogin = "Guest";
inline constexpr std::string_view kSocialLogin = "FB";
// The login types of the accounts the server makes for itself.
inline constexpr std::string_view kRobotLogin = "Robot";
inline constexpr std::string_view kHouseLogin = "House";

// One account as the store keeps it: a person, a robot (with its own record for "DUP") or the
// house, which funds and receives the bets of robot seats. Not a wire record: the reply builders
// pick the keys each message may carry.
struct User {
  AccountId id = 0;
  std::string loginType;
  std::string name;
  std::string picture;
  std::int64_t coins = 0;
  bool isRobot = false;
  bool isHouse = false;
  std::int64_t wins = 0;
  std::int64_t losses = 0;
  std::int64_t ties = 0;
};

// What a sign-in form says about the user ("SP"/"OM", guest or social). loginKey is the device id
// ("sno") of a guest, the social account id ("fId") of a social user. name and picture are raw as
// received; the store validates them and keeps the account's earlier values for any that fail.
struct SignInForm {
  std::string loginType;
  std::string loginKey;
  std::string name;
  std::string picture;
};

enum class SignInStatus {
  Failed,      // the store could not answer (a default-constructed result)
  Ok,
  BadRequest,  // unknown login type, or a login key that is empty, too long or not clean text
  NewAccountRefused,  // no account for the login, and the form may not make one
};

// The answer to a sign-in: the account (created with its start grant when new), and the reward
// counters "SPR"/"OMR" carry.
struct SignInResult {
  SignInStatus status = SignInStatus::Failed;
  bool created = false;
  User user;
  BonusState bonus;
  VideoState video;
};

// A robot identity: found by key, created with this name and avatar when missing.
struct RobotSeed {
  std::string key;
  std::string name;
  std::string picture;
};

}  // namespace server
