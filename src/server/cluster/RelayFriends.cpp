// The relay's part in private tables and rematches: a table's creator seated by another node, and
// the rematch asked, or given up, through the node of a player whose match was refereed elsewhere.
#include "server/cluster/Relay.hpp"

#include "server/core/GameServer.hpp"
#include "server/cluster/SharedQueue.hpp"
#include "server/match/Lobby.hpp"
#include "server/match/MatchPayloads.hpp"

namespace server {

using Json = nlohmann::ordered_json;

bool Relay::OpenTable(const MatchPlayer& player, const Json& data) {
  return ToTables(player.id) && lobby_.OpenTable(player, data);
}

bool Relay::JoinTable(const MatchPlayer& player, const Json& data) {
  return ToTables(player.id) && lobby_.JoinTable(player, data);
}

bool Relay::ToTables(const std::string& userId) {
  if (refereeOf_.count(userId) > 0) {
    game_.SendToLocalUser(userId, "FX", payload::TableEnded("", "busy"));
    return false;
  }
  LeaveRematch(userId);
  return true;
}

bool Relay::CancelTable(const std::string& userId) { return lobby_.CancelTable(userId); }

bool Relay::Rematch(const std::string& userId) {
  const auto referee = lastReferee_.find(userId);
  const auto playing = refereeOf_.find(userId);
  // Playing a match elsewhere since (its result not yet in), or a match of this node's own.
  if (referee == lastReferee_.end() || (playing != refereeOf_.end() && playing->second != referee->second)) {
    return lobby_.Rematch(userId);
  }
  PostRequest(referee->second, userId, "RM", nullptr);
  return true;
}

void Relay::Home(const std::string& userId) {
  LeaveRematch(userId);
  lobby_.Home(userId);
}

void Relay::LeaveRematch(const std::string& userId) {
  const auto referee = lastReferee_.find(userId);
  if (referee == lastReferee_.end()) return;
  PostRequest(referee->second, userId, "HOME", nullptr);
  lastReferee_.erase(referee);
}

void Relay::Seated(const std::string& userId, const std::string& referee, const std::string* why,
                   const std::string* code) {
  if (why && *why == "rematch") {
    const auto last = lastReferee_.find(userId);
    if (last == lastReferee_.end() || last->second != referee) {
      // Went elsewhere while the rematch started there: that pairing is left.
      log_.Debug("cluster: rematch seat of " + userId + " on node " + referee + " left: the user went elsewhere");
      PostRequest(referee, userId, "BL", nullptr);
      return;
    }
  }
  lastReferee_.erase(userId);
  refereeOf_[userId] = referee;
  if (!why) {
    queue_.Seated(userId, referee);
  } else if (*why == "table") {
    // The creator of a code taken there; one who ended the table here first leaves that pairing.
    if (code && matchmaker_.TableSeated(userId, *code)) PostRequest(referee, userId, "BL", nullptr);
  }
}

}  // namespace server
