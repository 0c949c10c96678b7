/*
 * Moves coins between accounts and match pots, and checks that the books still add up. Escrow
 * takes both bets into a pot; Settle or Void later empties it, once, because both act on running
 * matches alone. Coin movements go through ApplyDelta with the match id or a grant reference, so a
 * repeat can be recognised. Each operation that writes runs in one transaction, and an early
 * return or a throw undoes it whole.
 */
#pragma once

// StoreCore's wallet operations: a match's escrow, settlement and void, the operator's grants,
// the ledger's latest rows and its check.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/ProfileRules.hpp"
#include "server/store/StoreCore.hpp"

namespace server {

// Seats say who plays, payers say whose coins move; they differ for a robot, whose bet the house
// pays. Both are stored with the match so that the payout goes back to the account that paid.
template <class Sql>
EscrowReceipt StoreCore<Sql>::Escrow(const MatchStake& stake) {
  EscrowReceipt result;
  if (!IsWireId(stake.matchId) || stake.bet <= 0 || stake.bet > kMaxCoins || stake.seats[0] == stake.seats[1] ||
      stake.rakePercent < 0 || stake.rakePercent > 100) {
    result.status = EscrowStatus::BadRequest;
    return result;
  }
  StoreCore& s = *this;
  Transaction transaction(s.db);
  if (s.LoadMatch(stake.matchId)) {
    result.status = EscrowStatus::MatchExists;
    return result;
  }
  std::array<AccountId, 2> payers{};
  int robots = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto row = s.LoadUser(stake.seats[i]);
    if (!row) {
      result.status = EscrowStatus::UnknownUser;
      // Tells the caller which seat, 0 or 1, stopped the escrow.
      result.seat = static_cast<int>(i);
      return result;
    }
    if (row->user.isHouse) {
      result.status = EscrowStatus::BadRequest;
      return result;
    }
    robots += row->user.isRobot ? 1 : 0;
    payers[i] = row->user.isRobot ? s.houseId : row->user.id;
  }
  // With two robots the house would be playing against itself, both bets coming from one account.
  if (robots == 2) {
    result.status = EscrowStatus::BadRequest;
    return result;
  }
  // The match row first: it claims the id, so a second escrow of the same id waits for this one
  // and then finds the match (rather than its ledger references taken).
  {
    Statement insert = s.db.Prepare(
        "INSERT INTO matches(id, bet, rake_percent, seat0, seat1, payer0, payer1, pot, state, started_at, node) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, ?10)");
    insert.Bind(1, stake.matchId).Bind(2, stake.bet).Bind(3, static_cast<std::int64_t>(stake.rakePercent));
    insert.Bind(4, stake.seats[0]).Bind(5, stake.seats[1]).Bind(6, payers[0]).Bind(7, payers[1]);
    // The pot is both bets together: a bet of 100 stores 200. The range check on the bet above
    // also bounds this product.
    insert.Bind(8, 2 * stake.bet).Bind(9, s.NowCount()).Bind(10, std::string_view(s.settings.node));
    insert.Run();
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const Apply applied = s.ApplyDelta(payers[i], -stake.bet, reason::kEscrow, stake.matchId);
    if (applied != Apply::Applied) {
      // Negative: this seat cannot pay; the transaction rolls back the other seat's bet too.
      result.status = EscrowStatus::CannotPay;
      result.seat = static_cast<int>(i);
      return result;
    }
  }
  // Read before the commit, so the balances are those right after the two bets were taken.
  result.balances = s.SeatBalances(stake.seats);
  transaction.Commit();
  result.status = EscrowStatus::Ok;
  return result;
}

// No winner means a tie and refunds the bets; otherwise the winner's payer gets the pot less the
// rake. A repeated call finds the match closed and returns the recorded win and current balances
// without paying again.
template <class Sql>
CloseResult StoreCore<Sql>::Settle(const MatchSettlement& settlement) {
  CloseResult result;
  StoreCore& s = *this;
  Transaction transaction(s.db);
  const auto match = s.LoadMatch(settlement.matchId, true);
  if (!match) {
    result.status = CloseStatus::UnknownMatch;
    return result;
  }
  result.balances = s.SeatBalances(match->seats);
  if (match->state != kRunning) {
    result.status = CloseStatus::AlreadyClosed;
    result.winCoins = match->winCoins;
    return result;
  }
  std::int64_t winCoins = 0;
  if (!settlement.winner) {
    s.Refund(*match);
    s.Count(match->seats[0], "ties");
    s.Count(match->seats[1], "ties");
  } else {
    // The winner must be one of the two seats. Anyone else is refused with nothing written, and
    // the match stays running.
    const auto winnerSeat = std::find(match->seats.begin(), match->seats.end(), *settlement.winner);
    if (winnerSeat == match->seats.end()) {
      result.status = CloseStatus::BadRequest;
      return result;
    }
    const std::size_t w = static_cast<std::size_t>(winnerSeat - match->seats.begin());
    const std::int64_t pot = match->pot;
    // Integer division rounds the rake down, in the winner's favour: a pot of 50 at 5 percent
    // gives 2, not 2.5, and the win is 48. Taking the win as the remainder keeps both parts equal
    // to the pot.
    const std::int64_t rake = pot * match->rakePercent / 100;
    winCoins = pot - rake;
    // Paid to the payer and not the seat, so a robot's win goes to the house. A rake of 0 books no
    // row. A refusal throws, which also undoes a win already booked.
    if (s.ApplyDelta(match->payers[w], winCoins, reason::kWin, match->id) != Apply::Applied ||
        (rake > 0 && s.ApplyDelta(s.houseId, rake, reason::kRake, match->id) != Apply::Applied)) {
      throw StoreError("payout of match " + match->id + " was refused");
    }
    s.Count(match->seats[w], "wins");
    // With two seats, 1 - w is the other one. Wins and losses count for the seats, so a robot
    // keeps its own record although the house pays.
    s.Count(match->seats[1 - w], "losses");
  }
  s.CloseMatch(*match, kSettled, settlement.winner, winCoins);
  result.balances = s.SeatBalances(match->seats);
  transaction.Commit();
  result.status = CloseStatus::Ok;
  result.winCoins = winCoins;
  return result;
}

// Refunds the bets and closes the match with no winner and a win of 0. Unlike a tie in Settle, it
// counts nothing for the players.
template <class Sql>
CloseResult StoreCore<Sql>::Void(std::string_view matchId) {
  CloseResult result;
  StoreCore& s = *this;
  Transaction transaction(s.db);
  const auto match = s.LoadMatch(matchId, true);
  if (!match) {
    result.status = CloseStatus::UnknownMatch;
    return result;
  }
  if (match->state != kRunning) {
    result.status = CloseStatus::AlreadyClosed;
    result.winCoins = match->winCoins;
    result.balances = s.SeatBalances(match->seats);
    return result;
  }
  s.Refund(*match);
  s.CloseMatch(*match, kVoided, std::nullopt, 0);
  result.balances = s.SeatBalances(match->seats);
  transaction.Commit();
  result.status = CloseStatus::Ok;
  return result;
}

// All refunds share one transaction: a failure on one match throws and leaves every match as it
// was. The returned ids are the matches voided by this call, oldest start first.
template <class Sql>
std::vector<std::string> StoreCore<Sql>::VoidRunningMatches() {
  StoreCore& s = *this;
  Transaction transaction(s.db);
  std::vector<std::string> ids;
  {
    Statement query = s.db.Prepare("SELECT id FROM matches WHERE state = 0 AND node = ?1 ORDER BY started_at, id");
    query.Bind(1, std::string_view(s.settings.node));
    while (query.Step()) {
      ids.push_back(query.Text(0));
    }
  }
  std::vector<std::string> voided;
  for (const std::string& id : ids) {
    const auto match = s.LoadMatch(id, true);
    if (!match || match->state != kRunning) {
      continue;  // closed meanwhile by whoever held it
    }
    s.Refund(*match);
    s.CloseMatch(*match, kVoided, std::nullopt, 0);
    voided.push_back(id);
  }
  transaction.Commit();
  return voided;
}

// Adds coins for a positive amount and takes them for a negative one. A caller that passes its own
// reference can retry: the second attempt ends as Duplicate, with the current balance and nothing
// booked.
template <class Sql>
GrantResult StoreCore<Sql>::Grant(AccountId user, std::int64_t amount, std::string_view note, std::string_view reference) {
  GrantResult result;
  if (amount == 0 || amount > kMaxCoins || amount < -kMaxCoins || !IsCleanText(note, kMaxNote) ||
      (!reference.empty() && !IsLoginKey(reference))) {
    result.status = GrantStatus::BadRequest;
    return result;
  }
  StoreCore& s = *this;
  Transaction transaction(s.db);
  const auto row = s.LoadUserForUpdate(user);
  if (!row) {
    result.status = GrantStatus::UnknownUser;
    return result;
  }
  result.coins = row->user.coins;
  // Guards the upper limit; the lower one is left to ApplyDelta, which answers Negative. The
  // amount was bounded above, which keeps this sum small.
  if (row->user.coins + amount > kMaxCoins) {
    result.status = GrantStatus::TooLarge;
    return result;
  }
  std::string ref(reference);
  // Without a reference each grant draws its own number, for example "admin-7", so repeating such
  // a call is a new grant and not a duplicate.
  if (ref.empty()) {
    Statement next = s.db.Prepare(Sql::kNextGrantNumber);
    next.Step();
    ref = "admin-" + std::to_string(next.Int(0));
  }
  result.reference = ref;
  switch (s.ApplyDelta(user, amount, reason::kAdmin, ref, note)) {
    case Apply::Duplicate:
      result.status = GrantStatus::Duplicate;
      return result;
    case Apply::Negative:
      result.status = GrantStatus::WouldGoNegative;
      return result;
    case Apply::Applied:
      break;
  }
  result.coins = s.Coins(user);
  transaction.Commit();
  result.status = GrantStatus::Ok;
  return result;
}

// Newest rows first, by ledger id and not by time, so rows written in the same second keep their
// order. A limit of 0 or less gives an empty list.
template <class Sql>
std::vector<LedgerEntry> StoreCore<Sql>::RecentLedger(AccountId user, int limit) {
  std::vector<LedgerEntry> entries;
  if (limit <= 0) {
    return entries;
  }
  Statement query = this->db.Prepare(
      "SELECT delta, reason, reference, note, at FROM ledger WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2");
  query.Bind(1, user).Bind(2, static_cast<std::int64_t>(limit));
  while (query.Step()) {
    entries.push_back(LedgerEntry{query.Int(0), query.Text(1), query.Text(2), query.Text(3), query.Int(4)});
  }
  return entries;
}

template <class Sql>
LedgerCheck StoreCore<Sql>::CheckLedger() {
  StoreCore& s = *this;
  LedgerCheck check;
  // A read transaction: one consistent snapshot of balances, ledger and pots.
  ReadTransaction snapshot(s.db);
  {
    Statement q = s.db.Prepare("SELECT COUNT(*), COALESCE(SUM(CASE WHEN coins < 0 THEN 1 ELSE 0 END), 0) FROM users");
    q.Step();
    check.accounts = q.Int(0);
    check.negativeBalances = q.Int(1);
  }
  {
    Statement q = s.db.Prepare("SELECT COUNT(*) FROM ledger");
    q.Step();
    check.rows = q.Int(0);
  }
  {
    // The left join keeps accounts without ledger rows, whose total counts as 0: such an account
    // with 50 coins is listed as a mismatch.
    Statement q = s.db.Prepare(
        "SELECT u.id, u.coins, COALESCE(l.total, 0) FROM users u "
        "LEFT JOIN (SELECT user_id, SUM(delta) AS total FROM ledger GROUP BY user_id) l ON l.user_id = u.id "
        "WHERE u.coins != COALESCE(l.total, 0) ORDER BY u.id");
    while (q.Step()) {
      check.mismatches.push_back(LedgerMismatch{q.Int(0), q.Int(1), q.Int(2)});
    }
  }
  {
    Statement q = s.db.Prepare("SELECT COALESCE(SUM(pot), 0) FROM matches WHERE state = 0");
    q.Step();
    check.heldInMatches = q.Int(0);
  }
  {
    // Every match holds exactly what its escrow took and its payouts have not given back.
    Statement q = s.db.Prepare(
        "SELECT m.id FROM matches m LEFT JOIN (SELECT reference, SUM(delta) AS moved FROM ledger "
        "WHERE reason IN ('escrow', 'win', 'rake', 'refund') GROUP BY reference) l ON l.reference = m.id "
        "WHERE m.pot != -COALESCE(l.moved, 0) ORDER BY m.id");
    while (q.Step()) {
      check.unbalancedMatches.push_back(q.Text(0));
    }
  }
  // The account and row counts and the coins held in running matches are information and do not
  // affect the verdict.
  check.ok = check.mismatches.empty() && check.negativeBalances == 0 && check.unbalancedMatches.empty();
  return check;
}

}  // namespace server
