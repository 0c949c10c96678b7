#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The fields of the server's user record, kept process-wide until the next record of the same kind
// overwrites them. `Kind` only separates the two holders: UserData (after sign-in, "SPR") and
// OMUserData (after entering online play, "OMR") have the same fields and separate storage.
// Text fields hold the text form of what arrived; empty until a record carried them.
template <class Kind>
struct UserRecordHolder {
  static inline std::string UserId;
  static inline std::string ult;
  static inline std::string un;
  static inline std::string pp;
  static inline std::string coins;
  static inline std::string fId;
  static inline bool dab = false;
  static inline std::string collect_coins;
  static inline std::string bonusDay;

  static void Clear() {
    UserId.clear();
    ult.clear();
    un.clear();
    pp.clear();
    coins.clear();
    fId.clear();
    dab = false;
    collect_coins.clear();
    bonusDay.clear();
  }
};

// The signed-in user's record ("SPR").
struct UserData : UserRecordHolder<UserData> {};
// The same record as received on entering online play ("OMR").
struct OMUserData : UserRecordHolder<OMUserData> {};

// The balance of the latest user record of either kind: what the room panel opens with. Not a coin
// update ("UC"): the room panel shows the server's last record.
struct LatestUserRecord {
  static inline std::string coins;
};

// Read a user record into its holder (keys in arrival order; keys of other names skipped), then copy
// the id into the profile and save login type, name, picture and coins, then the follow-up screens:
// the home screen after sign-in, the daily-bonus check after online entry. Throws MessageError at
// the first unreadable value: what was stored before it stays, and nothing after it runs.
void UserDataFromDict(const nlohmann::ordered_json* data);
void OMUserDataFromDict(const nlohmann::ordered_json* data);

// "UC": the text of "coins" becomes the balance on the profile and the showing screens.
void UpdateCoinsFromDict(const nlohmann::ordered_json* data);

}  // namespace game
