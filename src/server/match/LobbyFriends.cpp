// The lobby's requests beyond the rooms: private tables, rematches and coming back to a match.
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include <nlohmann/json.hpp>

#include "server/match/Lobby.hpp"
#include "server/match/MatchPayloads.hpp"
#include "server/match/Referee.hpp"

namespace server {
namespace {

// A bet as "BTC" carries it (decimal text) or as "WR" does (a number); anything else: none.
std::optional<std::int64_t> BetOf(const nlohmann::ordered_json& data) {
  // The bet is only read here, not judged: a negative number or a sum that no room plays for comes
  // back as it is, and OpenTable's HasRoom check refuses it.
  const auto coins = data.find("coins");
  if (coins == data.end()) return std::nullopt;
  // is_number_integer is true for unsigned values too, so the second test leaves just the signed
  // ones here; these always fit.
  if (coins->is_number_integer() && !coins->is_number_unsigned()) return coins->get<std::int64_t>();
  // An unsigned value above INT64_MAX would turn negative in the conversion. It fails this test
  // and, not being text either, ends as no bet.
  if (coins->is_number_unsigned() && coins->get<std::uint64_t>() <= INT64_MAX) return coins->get<std::int64_t>();
  if (!coins->is_string()) return std::nullopt;
  const std::string& text = coins->get_ref<const std::string&>();
  std::int64_t bet = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bet);
  // from_chars stops at the first character it cannot use: "500x" yields 500 with `end` before the
  // x, so only text used up to its end counts. A leading space or plus sign and a number too large
  // for 64 bits are refused as well.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return bet;
}

}  // namespace

bool Lobby::AdmitToTable(std::string_view what, const MatchPlayer& user) {
  // Checked before anything is sent, so a robot or an empty id gets no "FX"; the refusal is only
  // counted and logged.
  if (user.isRobot || user.id.empty()) {
    Ignore(what, user.id, "not a signed-in human");
    return false;
  }
  if (!open_) {
    ports_.SendToUser(user.id, "FX", payload::TableEnded("", "maintenance"));
    Ignore(what, user.id, "no match starts during maintenance");
    return false;
  }
  return true;
}

LobbyVerdict Lobby::OpenTable(const MatchPlayer& user, const nlohmann::ordered_json& data) {
  if (!AdmitToTable("FT", user)) return LobbyVerdict::Ignored;
  const auto bet = data.is_object() ? BetOf(data) : std::nullopt;
  if (!bet || !rules_.HasRoom(*bet)) {
    ports_.SendToUser(user.id, "FX", payload::TableEnded("", "bet"));
    Ignore("FT", user.id, "not a room's bet");
    return LobbyVerdict::Ignored;
  }
  if (!Free(user.id)) {
    ports_.SendToUser(user.id, "FX", payload::TableEnded("", "busy"));
    Ignore("FT", user.id, "already waiting or playing");
    return LobbyVerdict::Ignored;
  }
  // Withdrawn only after every check has passed, so a refused "FT" leaves a rematch on offer as it
  // was.
  rematch_.Withdraw(user.id);
  tables_.Open(user, *bet);
  return LobbyVerdict::Taken;
}

LobbyVerdict Lobby::JoinTable(const MatchPlayer& user, const nlohmann::ordered_json& data) {
  if (!AdmitToTable("FJ", user)) return LobbyVerdict::Ignored;
  // Free also covers a user whose join of another table is still under way, which keeps one user
  // from being paired twice.
  if (!Free(user.id)) {
    ports_.SendToUser(user.id, "FX", payload::TableEnded("", "busy"));
    Ignore("FJ", user.id, "already waiting or playing");
    return LobbyVerdict::Ignored;
  }
  if (!tables_.Join(user, data)) return LobbyVerdict::Ignored;
  // A join that was turned down has returned already and keeps the user's rematch offer.
  rematch_.Withdraw(user.id);
  return LobbyVerdict::Taken;
}

LobbyVerdict Lobby::CancelTable(const UserId& user) {
  if (tables_.Cancel(user)) return LobbyVerdict::Taken;
  Ignore("FC", user, "no table open");
  return LobbyVerdict::Ignored;
}

LobbyVerdict Lobby::AskRematch(const UserId& user) {
  // Both reasons give the client the same "unavailable"; the log line tells them apart, and
  // maintenance is named first when both hold.
  if (!open_ || !Free(user)) {
    ports_.SendToUser(user, "RMR", payload::RematchState("unavailable"));
    Ignore("RM", user, !open_ ? "no match starts during maintenance" : "already waiting or playing");
    return LobbyVerdict::Ignored;
  }
  if (!rematch_.Ask(user)) {
    Ignore("RM", user, "no rematch on offer");
    return LobbyVerdict::Ignored;
  }
  return LobbyVerdict::Taken;
}

void Lobby::Home(const UserId& user) { rematch_.Withdraw(user); }

void Lobby::SignedIn(const UserId& user) {
  const auto match = matchOf_.find(user);
  // Most sign-ins end here: without a running match there is nothing to return to.
  if (match == matchOf_.end()) return;
  const auto referee = matches_.find(match->second);
  if (referee != matches_.end()) referee->second->Returned(user);
}

void Lobby::StartPrivate(std::array<MatchPlayer, 2> players, std::int64_t bet, Undone undone) {
  // An even draw decides who gets seat 0, so neither opening a table nor asking first brings a
  // fixed seat: {A, B} stays on 0 and becomes {B, A} on 1. It comes from the lobby's seeded
  // generator, so adding or dropping a draw shifts every later random choice.
  if (std::uniform_int_distribution<int>(0, 1)(random_) == 1) std::swap(players[0], players[1]);
  StartPairing(std::move(players), bet, std::move(undone));
}

}  // namespace server
