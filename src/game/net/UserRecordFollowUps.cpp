#include "game/net/UserRecordFollowUps.hpp"

#include <string>
#include <utility>

#include "game/net/ShellFor.hpp"
#include "game/net/VideoData.hpp"

namespace game {

void UserRecordFollowUps::StoreVideoCounters(std::string videocnt, std::string vcoins, std::string nextvideo) {
  VideoData::Store(std::move(videocnt), std::move(vcoins), std::move(nextvideo));
}

void UserRecordFollowUps::AfterSignIn() { ShellFor("the home screen").OpenMenuScreenOnStart(); }

// The lobby's colour panel follows from the online handlers, which wrap this record's handler.
void UserRecordFollowUps::AfterOnlineEntry() { ShellFor("the daily-bonus check").CheckDBFromOM(); }

}  // namespace game
