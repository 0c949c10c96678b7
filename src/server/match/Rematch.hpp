#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/match/MatchPlayer.hpp"
#include "server/match/MatchPorts.hpp"
#include "server/match/Timers.hpp"

namespace server {

// Rematches: after a match between two people who both saw its result, each may ask for another
// of the same bet ("RM") within kWindow. The first to ask waits ("RMR" "waiting") and the other
// is told ("asked"); when both asked the new pair goes to escrow like any pairing. When one goes
// (home, another room, a dropped socket) the other is told "gone"; past the window both are told
// "expired". Until someone asks, nobody hears of the offer: it ends without a word. An ask with no offer behind it (a robot match, too late) is answered "unavailable".
//
// Not the pairing (the lobby's) nor who may play (the escrow checks the coins as usual).
class Rematch {
 public:
  // Both asked: the players, in the order of the match just played, and its bet.
  using Start = std::function<void(std::array<MatchPlayer, 2> players, std::int64_t bet)>;

  static constexpr Timers::Duration kWindow{15'000};

  Rematch(MatchPorts& ports, Timers& timers, Start start);
  ~Rematch();
  Rematch(const Rematch&) = delete;
  Rematch& operator=(const Rematch&) = delete;

  // A match between these two ended and both were told its result.
  void Offer(std::array<MatchPlayer, 2> players, std::int64_t bet);
  // "RM" from the user; true when an offer was behind it.
  bool Ask(const UserId& user);
  // The user went elsewhere: their offer ends, and the other is told.
  void Withdraw(const UserId& user);
  // Maintenance: every offer ends as expired.
  void Clear();
  bool Offered(const UserId& user) const { return offerOf_.count(user) > 0; }

 private:
  struct Offer_;

  void End(std::uint64_t id, const std::string& state, const UserId& skip);

  MatchPorts& ports_;
  Timers& timers_;
  Start start_;
  std::map<std::uint64_t, std::unique_ptr<Offer_>> offers_;
  std::map<UserId, std::uint64_t> offerOf_;
  std::uint64_t next_ = 1;
};

}  // namespace server
