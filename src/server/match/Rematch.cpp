/*
 * Keeps open rematch offers in two maps: offers_ holds each offer by number, and offerOf_ leads
 * from either player to that number. Offer fills both, and an offer leaves both together, either
 * through Ask once the second player agrees or through End on withdrawal, expiry or Clear. The
 * window timer carries only the number, so a late call for an offer already gone finds nothing.
 */
#include "server/match/Rematch.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "server/match/MatchPayloads.hpp"

namespace server {

struct Rematch::Offer_ {
  Offer_(std::array<MatchPlayer, 2> p, std::int64_t b, Timers& timers) : players(std::move(p)), bet(b), window(timers) {}
  std::array<MatchPlayer, 2> players;
  std::int64_t bet;
  std::array<bool, 2> asked{false, false};
  TimerSlot window;
};

Rematch::Rematch(MatchPorts& ports, Timers& timers, Start start)
    : ports_(ports), timers_(timers), start_(std::move(start)) {}

Rematch::~Rematch() = default;

void Rematch::Offer(std::array<MatchPlayer, 2> players, std::int64_t bet) {
  for (const MatchPlayer& player : players) {
    if (player.isRobot || player.id.empty()) return;
    // Ending the player's earlier offer first keeps one offer per user; otherwise its later End
    // would erase the new offerOf_ entry.
    Withdraw(player.id);
  }
  const std::uint64_t id = next_++;
  auto offer = std::make_unique<Offer_>(std::move(players), bet, timers_);
  offer->window.Arm(kWindow, [this, id] { End(id, "expired", ""); });
  for (const MatchPlayer& player : offer->players) offerOf_[player.id] = id;
  offers_.emplace(id, std::move(offer));
}

bool Rematch::Ask(const UserId& user) {
  const auto of = offerOf_.find(user);
  if (of == offerOf_.end()) {
    ports_.SendToUser(user, "RMR", payload::RematchState("unavailable"));
    return false;
  }
  const std::uint64_t id = of->second;
  Offer_& offer = *offers_.at(id);
  const int seat = offer.players[0].id == user ? 0 : 1;
  // A repeated ask sends nothing again and cannot count as the other player's consent.
  if (offer.asked[seat]) return true;
  offer.asked[seat] = true;
  if (!offer.asked[1 - seat]) {
    ports_.SendToUser(user, "RMR", payload::RematchState("waiting"));
    ports_.SendToUser(offer.players[1 - seat].id, "RMR", payload::RematchState("asked"));
    return true;
  }
  // The players and bet are taken out before the erase, which destroys what `offer` refers to.
  // Both maps are clean before start_ runs, so it finds no trace of this offer.
  std::array<MatchPlayer, 2> players = std::move(offer.players);
  const std::int64_t bet = offer.bet;
  for (const MatchPlayer& player : players) offerOf_.erase(player.id);
  offers_.erase(id);
  ports_.Log(MatchPorts::LogLevel::Info, "rematch of " + players[0].id + " and " + players[1].id);
  start_(std::move(players), bet);
  return true;
}

void Rematch::Withdraw(const UserId& user) {
  const auto of = offerOf_.find(user);
  if (of != offerOf_.end()) End(of->second, "gone", user);
}

void Rematch::Clear() {
  while (!offers_.empty()) End(offers_.begin()->first, "expired", "");
}

// The id is taken by value because Withdraw passes it from an offerOf_ entry that is erased here.
void Rematch::End(std::uint64_t id, const std::string& state, const UserId& skip) {
  const auto found = offers_.find(id);
  if (found == offers_.end()) return;
  // Only once someone asked do the two hear of the offer at all: a client that never asks (an
  // older one) gets nothing it did not get before.
  const bool told = found->second->asked[0] || found->second->asked[1];
  // May destroy the timer slot whose call is running; nothing of it is used after.
  const std::array<MatchPlayer, 2> players = std::move(found->second->players);
  offers_.erase(found);
  for (const MatchPlayer& player : players) {
    offerOf_.erase(player.id);
    if (told && player.id != skip) ports_.SendToUser(player.id, "RMR", payload::RematchState(state));
  }
}

}  // namespace server
