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

#include "server/match/LocalTableBook.hpp"
#include "server/match/MatchPlayer.hpp"
#include "server/match/MatchPorts.hpp"
#include "server/match/TableBook.hpp"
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
// The codes themselves are kept in a TableBook: this server's memory, or one a cluster's nodes
// share, where a code opened on one node is taken on another. A shared book answers later, so a
// try is pending until it does (the joiner counts as busy), and a table its creator ended here may
// have been taken elsewhere meanwhile: the node that took it reports the creator seated (Seated),
// and the pairing is then undone for a creator who had left. A cancel is answered once the book
// has it, so the code is ended everywhere by the time its creator hears "cancelled".
//
// Not the pairing itself, nor the balance's authority: the joiner's balance as last known is
// checked here ("OUC" as for a room), the escrow decides.
class PrivateTables {
 public:
  // Two players found for a table, the creator first.
  using Start = std::function<void(std::array<MatchPlayer, 2> players, std::int64_t bet, const std::string& code)>;
  // A joiner who left while their try was pending, now seated: the pairing just started is left.
  using Left = std::function<void(const UserId& user)>;

  static constexpr Timers::Duration kCodeLife{600'000};
  static constexpr int kMaxFailedTries = 10;
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXY23456789";
  static constexpr std::size_t kCodeLength = 6;

  PrivateTables(MatchPorts& ports, Timers& timers, std::uint64_t seed, Start start, Left left);
  ~PrivateTables();
  PrivateTables(const PrivateTables&) = delete;
  PrivateTables& operator=(const PrivateTables&) = delete;

  // Opens a table for `bet` (a room's, checked by the caller); a table the creator had open is
  // cancelled first. "FTR" with the code, or "OUC" when the balance does not cover the bet.
  void Open(const MatchPlayer& creator, std::int64_t bet);
  // "FJ" {"code"}: true when the code was taken and the match is on its way ("FJR" sent), or
  // when the book's answer is still to come.
  bool Join(const MatchPlayer& joiner, const nlohmann::ordered_json& data);
  // The creator cancels ("FX" "cancelled"), or a joiner gives up a pending try; false when
  // there was neither.
  bool Cancel(const UserId& user);
  // The user's socket is gone: their table goes without a word, and a pending try is given up.
  void Gone(const UserId& user);
  // Maintenance: every open table ends ("FX" "maintenance").
  void CloseAll();
  // Another node took the creator's code and pairs them: the table is no longer open here. True
  // when the creator had ended it here first (the pairing is to be left).
  bool Seated(const UserId& creator, const std::string& code);
  bool Holds(const UserId& creator) const;
  // A try of the user's waits for the book.
  bool Joining(const UserId& user) const { return joining_.count(user) > 0; }
  std::size_t Open() const { return tables_.size(); }
  // Keeps the codes in `book` (null: this server's memory). Set before any "FT".
  void UseBook(TableBook* book) { book_ = book ? book : &localBook_; }

 private:
  struct Table;
  // How an ended table's creator hears of it: once the book has answered, even when the code was
  // taken first elsewhere (a cancel: that pairing is left); only when the book confirms it ended;
  // or not at all. Never before the book answers: a friend who tries the code after the creator
  // heard "cancelled" must find it ended on every node.
  enum class Tell { Answered, Confirmed, Never };

  std::string NewCode();
  void Store(const MatchPlayer& creator, std::int64_t bet, int attempt);
  void Stored(const std::string& code, TableBook::Stored stored, int attempt);
  void Answered(const MatchPlayer& joiner, const std::string& code, TableBook::Taken taken);
  void End(std::string code, const std::string& why, Tell tell);
  void Refuse(const MatchPlayer& joiner, const std::string& code, const std::string& why, bool wrong);
  bool OverTries(const std::string& socketId);
  void Prune();

  MatchPorts& ports_;
  Timers& timers_;
  std::mt19937_64 random_;
  Start start_;
  Left left_;
  LocalTableBook localBook_;
  TableBook* book_ = &localBook_;
  std::map<std::string, std::unique_ptr<Table>> tables_;
  std::map<UserId, std::string> codeOf_;
  // Tries waiting for the book: true once the joiner left meanwhile.
  std::map<UserId, bool> joining_;
  // Tables ended here that another node may have taken meanwhile: the creator's code.
  std::map<UserId, std::string> endedEarly_;
  // Wrong tries per socket, oldest first.
  std::map<std::string, std::deque<Timers::Clock::time_point>> tries_;
  // Shared with the book's answers, which may come after this is gone.
  std::shared_ptr<PrivateTables*> self_;
};

}  // namespace server
