/*
 * Gives the board a link to call from the start: Current returns the installed one, which begins
 * as a default that answers zeros and a blank player and logs a warning for each request. Install
 * replaces it.
 */
#include "game/board/OnlineLink.hpp"

#include <string>

#include "engine/core/Log.hpp"

namespace game {
namespace {

// No online part registered: nothing to read, and a move has nowhere to go.
class NoOnlineLink final : public OnlineLink {
 public:
  int BoardSize() const override { return 0; }
  const PlayerInfo& UserInfo() const override { return none_; }
  const PlayerInfo& CompInfo() const override { return none_; }
  const std::string& FirstMover() const override { return none_._id; }
  float TurnLength() const override { return 0; }
  int MoverScore() const override { return 0; }
  void SendMove(const Cell&) override { engine::Log::Warning("board: \"MOU\" not sent: no online match"); }
  void AskProfile(std::string_view) override { engine::Log::Warning("board: \"DUP\" not sent: no online match"); }

 private:
  PlayerInfo none_;
};

std::unique_ptr<OnlineLink>& Installed() {
  static std::unique_ptr<OnlineLink> link = std::make_unique<NoOnlineLink>();
  return link;
}

}  // namespace

OnlineLink& OnlineLink::Current() { return *Installed(); }

// A null link is ignored, so Current has an object to dereference. Replacing destroys the previous
// link, so references obtained from it must not be kept.
void OnlineLink::Install(std::unique_ptr<OnlineLink> link) {
  if (link) Installed() = std::move(link);
}

}  // namespace game
