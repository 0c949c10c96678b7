/*
 * Ranks people by coins and pays the two repeatable rewards, the daily bonus and video credits.
 * Each claim loads the user inside a transaction, works out what is due, books it with ApplyDelta
 * and then advances the counters on the user row, so coins and counters change together or not at
 * all. The ledger reference, a day or an event id, is what stops a second payment. Robots and the
 * house are turned away from both rewards.
 */
#pragma once

// StoreCore's service operations: the leaderboard, the daily bonus and the reward videos.

#include <optional>
#include <string>
#include <string_view>

#include "server/store/ProfileRules.hpp"
#include "server/store/StoreCore.hpp"

namespace server {

// The top list and the rank are read in one snapshot, so coins moving between the queries cannot
// make them disagree. An unknown user, a robot or the house still gets the top list, with the user
// and rank fields left at their defaults.
template <class Sql>
LeaderboardPage StoreCore<Sql>::GetLeaderboard(AccountId user) {
  StoreCore& s = *this;
  LeaderboardPage board;
  ReadTransaction snapshot(s.db);
  {
    // users_board serves both the order and the limit: no sort, ten rows read.
    static const std::string topSql = "SELECT id, name, picture, coins FROM users " + std::string(Sql::kBoardIndex) +
                                      "WHERE kind = 0 ORDER BY coins DESC, id ASC LIMIT 10";
    Statement top = s.db.Prepare(topSql);
    while (top.Step()) {
      board.top.push_back(BoardEntry{top.Int(0), top.Text(1), top.Text(2), top.Int(3)});
    }
  }
  const auto row = s.LoadUser(user);
  if (row && IsPerson(row->user)) {
    board.user = BoardEntry{row->user.id, row->user.name, row->user.picture, row->user.coins};
    // Two counts over index ranges: those with more coins, and those level with an earlier account.
    static const std::string rankSql =
        "SELECT (SELECT COUNT(*) FROM users " + std::string(Sql::kBoardIndex) + "WHERE kind = 0 AND coins > ?1) + " +
        "(SELECT COUNT(*) FROM users " + std::string(Sql::kBoardIndex) + "WHERE kind = 0 AND coins = ?1 AND id < ?2)";
    Statement rank = s.db.Prepare(rankSql);
    // With 500 coins and id 7, three people richer and one other person at 500 with id 4, the
    // counts give 3 + 1 and the rank is 5. The tie rule matches the top list's id ASC, so both
    // place the user alike.
    rank.Bind(1, row->user.coins).Bind(2, row->user.id);
    rank.Step();
    board.rank = rank.Int(0) + 1;
  }
  board.ok = true;
  return board;
}

template <class Sql>
std::optional<BonusState> StoreCore<Sql>::Bonus(AccountId user) {
  const auto row = this->LoadUser(user);
  if (!row || !IsPerson(row->user)) {
    return std::nullopt;
  }
  return this->BonusOf(*row);
}

// Refusals after the user is found still carry the day, amount and balance, so the caller can show
// them. Leaving without Commit discards whatever the transaction did.
template <class Sql>
BonusClaim StoreCore<Sql>::ClaimBonus(AccountId user) {
  StoreCore& s = *this;
  BonusClaim claim;
  Transaction transaction(s.db);
  const auto row = s.LoadUserForUpdate(user);
  if (!row || !IsPerson(row->user)) {
    claim.status = ClaimStatus::UnknownUser;
    return claim;
  }
  const BonusState state = s.BonusOf(*row);
  claim.day = state.day;
  claim.amount = state.amount;
  claim.coins = row->user.coins;
  if (!state.available) {
    claim.status = ClaimStatus::AlreadyClaimed;
    return claim;
  }
  const std::int64_t today = s.calendar.DayOf(s.Now());
  // The reference names the server day, for example "day-20000", so a second claim on that day
  // meets the same ledger key and comes back as Duplicate.
  const std::string reference = "day-" + std::to_string(today);
  // The row is written even for an amount of 0: it is the day's claim, unique per user.
  const Apply applied = s.ApplyDelta(user, state.amount, reason::kBonus, reference);
  if (applied == Apply::Duplicate) {
    // Paid for this day before (the clock was set back and forth): never twice.
    claim.status = ClaimStatus::AlreadyClaimed;
    return claim;
  }
  if (applied == Apply::Negative) {
    throw StoreError("bonus refused");
  }
  {
    // Stores the claimed day and the series position reached. BonusOf gets this row on the next
    // call, so skipping the update would leave it working from the previous claim.
    Statement update = s.db.Prepare("UPDATE users SET bonus_day = ?2, bonus_series = ?3 WHERE id = ?1");
    update.Bind(1, user).Bind(2, today).Bind(3, static_cast<std::int64_t>(state.day));
    update.Run();
  }
  claim.coins = s.Coins(user);
  transaction.Commit();
  claim.status = ClaimStatus::Ok;
  return claim;
}

template <class Sql>
std::optional<VideoState> StoreCore<Sql>::Video(AccountId user) {
  const auto row = this->LoadUser(user);
  if (!row || !IsPerson(row->user)) {
    return std::nullopt;
  }
  return this->VideoOf(*row);
}

// The event id makes the credit repeatable without paying twice. It is checked before the slots,
// so a repeated event is reported as AlreadyCredited even when the window is full.
template <class Sql>
VideoCredit StoreCore<Sql>::CreditVideo(AccountId user, std::string_view eventId) {
  StoreCore& s = *this;
  VideoCredit credit;
  if (!IsWireId(eventId)) {
    credit.status = VideoCreditStatus::BadRequest;
    return credit;
  }
  Transaction transaction(s.db);
  const auto row = s.LoadUserForUpdate(user);
  if (!row) {
    credit.status = VideoCreditStatus::UnknownUser;
    return credit;
  }
  if (!IsPerson(row->user)) {
    credit.status = VideoCreditStatus::BadRequest;
    return credit;
  }
  credit.coins = row->user.coins;
  credit.video = s.VideoOf(*row);
  if (s.LedgerHas(user, reason::kVideo, eventId)) {
    credit.status = VideoCreditStatus::AlreadyCredited;
    return credit;
  }
  const VideoWindow::Slots slots = s.SlotsOf(*row);
  if (slots.remaining <= 0) {
    credit.status = VideoCreditStatus::NoSlot;
    return credit;
  }
  // A finished window restarts now with this video as its first; an open one keeps its start and
  // counts up, so 2 used becomes 3. The dereference relies on SlotsOf reporting windowOver for a
  // row that has no window start.
  const std::int64_t windowStart = slots.windowOver ? s.NowCount() : *row->videoWindowStart;
  const std::int64_t used = slots.windowOver ? 1 : row->videoUsed + 1;
  if (s.ApplyDelta(user, s.settings.videoCoins, reason::kVideo, eventId) != Apply::Applied) {
    throw StoreError("video credit refused");
  }
  {
    Statement update = s.db.Prepare("UPDATE users SET video_window_start = ?2, video_used = ?3 WHERE id = ?1");
    update.Bind(1, user).Bind(2, windowStart).Bind(3, used);
    update.Run();
  }
  // Loaded again so that the returned balance and video state include this credit; the values set
  // above predate it.
  const auto after = s.LoadUser(user);
  transaction.Commit();
  credit.status = VideoCreditStatus::Credited;
  credit.coins = after->user.coins;
  credit.video = s.VideoOf(*after);
  return credit;
}

}  // namespace server
