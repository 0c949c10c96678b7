#include "game/net/UserRecordFollowUps.hpp"

#include <string>
#include <utility>

#include "game/Shell.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/VideoData.hpp"

namespace game {
namespace {

Shell& RequireShell(const char* step) {
  Shell* shell = Shell::Current();
  if (!shell) throw MessageError(std::string("no shell for ") + step);
  return *shell;
}

}  // namespace

void UserRecordFollowUps::StoreVideoCounters(std::string videocnt, std::string vcoins, std::string nextvideo) {
  VideoData::Store(std::move(videocnt), std::move(vcoins), std::move(nextvideo));
}

void UserRecordFollowUps::AfterSignIn() { RequireShell("the home screen").OpenMenuScreenOnStart(); }

// The lobby's colour panel follows from the online handlers, which wrap this record's handler.
void UserRecordFollowUps::AfterOnlineEntry() { RequireShell("the daily-bonus check").CheckDBFromOM(); }

}  // namespace game
