#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "server/match/MatchPlayer.hpp"
#include "server/match/MatchPorts.hpp"
#include "server/match/Timers.hpp"

namespace server {

// Tables for two friends: a player opens one for a room's bet ("FT") and is given a short code
// ("FTR"); the friend who enters the code ("FJ") takes the other seat, and the pair goes on to
// escrow and the match as a room pairing does. No robot ever sits at one.
//
// A code is six characters of an alphabet without look-alikes (no 0/O, 1/I/L, nor Z beside 2), so
// there are 30^6 of them, and it is read in any letter case; it lives until taken, cancelled ("FC") or kCodeLife, and is good once.
// Every refusal says why ("FX"): a code never issued, expired, taken or cancelled, one's own, or a
// socket past its kMaxFailedTries wrong codes in kCodeLife (each wrong try is logged).
//
// Not the pairing itself, nor the balance's authority: the joiner's balance as last known is
// checked here ("OUC" as for a room), the escrow decides.
class PrivateTables {
 public:
  // Two players found for a table, the creator first.
  using Start = std::function<void(std::array<MatchPlayer, 2> players, std::int64_t bet, const std::string& code)>;

  static constexpr Timers::Duration kCodeLife{600'000};
  static constexpr int kMaxFailedTries = 10;
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXY23456789";
  static constexpr std::size_t kCodeLength = 6;

  PrivateTables(MatchPorts& ports, Timers& timers, std::uint64_t seed, Start start);
  ~PrivateTables();
  PrivateTables(const PrivateTables&) = delete;
  PrivateTables& operator=(const PrivateTables&) = delete;

  // Opens a table for `bet` (a room's, checked by the caller); a table the creator had open is
  // cancelled first. "FTR" with the code, or "OUC" when the balance does not cover the bet.
  void Open(const MatchPlayer& creator, std::int64_t bet);
  // "FJ" {"code"}: true when the code was taken and the match is on its way ("FJR" sent).
  bool Join(const MatchPlayer& joiner, const nlohmann::ordered_json& data);
  // The creator cancels ("FX" "cancelled"); false when they had no table open.
  bool Cancel(const UserId& creator);
  // The creator's socket is gone: the table goes without a word.
  void Gone(const UserId& creator);
  // Maintenance: every open table ends ("FX" "maintenance").
  void CloseAll();
  bool Holds(const UserId& creator) const;
  std::size_t Open() const { return tables_.size(); }

 private:
  struct Table;
  // How a code that is no longer open ended, for the refusal of a later try.
  struct Ended {
    std::string why;
    Timers::Clock::time_point at;
  };

  std::string NewCode();
  void End(std::string code, const std::string& why, bool tell);
  void Refuse(const MatchPlayer& joiner, const std::string& code, const std::string& why, bool wrong);
  bool OverTries(const std::string& socketId);
  void Prune();

  MatchPorts& ports_;
  Timers& timers_;
  std::mt19937_64 random_;
  Start start_;
  std::map<std::string, std::unique_ptr<Table>> tables_;
  std::map<UserId, std::string> codeOf_;
  std::map<std::string, Ended> ended_;
  // Wrong tries per socket, oldest first.
  std::map<std::string, std::deque<Timers::Clock::time_point>> tries_;
};

}  // namespace server
