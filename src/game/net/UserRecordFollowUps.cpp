#include "game/net/UserRecordFollowUps.hpp"

#include "engine/core/Log.hpp"
#include "game/shell/GameController.hpp"

namespace game {

void UserRecordFollowUps::StoreVideoCounters(std::string videocnt, std::string vcoins, std::string nextvideo) {
  (void)videocnt;
  (void)vcoins;
  (void)nextvideo;
}

void UserRecordFollowUps::AfterSignIn() {}

void UserRecordFollowUps::AfterOnlineEntry() {}

}  // namespace game
