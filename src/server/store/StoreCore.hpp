#pragma once

// The store's rules over any SQL connection the stores provide (SQLite, PostgreSQL). Included by
// the stores' own translation units only, each of which instantiates StoreCore for its connection.

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/store/BonusCalendar.hpp"
#include "server/store/ProfileRules.hpp"
#include "server/store/Store.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/StoreSettings.hpp"
#include "server/store/VideoWindow.hpp"

namespace server {

namespace detail {

enum Kind : std::int64_t { kPerson = 0, kRobot = 1, kHouse = 2 };
enum MatchState : std::int64_t { kRunning = 0, kSettled = 1, kVoided = 2 };

// The reference of the one start grant of an account.
inline constexpr std::string_view kStartReference = "account";
inline constexpr std::string_view kHouseKey = "house";
inline constexpr std::string_view kDefaultAvatar = "1";
inline constexpr std::size_t kMaxNote = 200;

inline constexpr std::string_view kUserColumns =
    "id, login_type, name, picture, coins, kind, wins, losses, ties, bonus_day, bonus_series, "
    "video_window_start, video_used";

// A users row with the bookkeeping the store needs besides the public record.
struct UserRow {
  User user;
  std::optional<std::int64_t> bonusDay;
  int bonusSeries = 0;
  std::optional<std::int64_t> videoWindowStart;
  int videoUsed = 0;
};

template <class Row>
UserRow ReadUser(const Row& row) {
  UserRow r;
  r.user.id = row.Int(0);
  r.user.loginType = row.Text(1);
  r.user.name = row.Text(2);
  r.user.picture = row.Text(3);
  r.user.coins = row.Int(4);
  r.user.isRobot = row.Int(5) == kRobot;
  r.user.isHouse = row.Int(5) == kHouse;
  r.user.wins = row.Int(6);
  r.user.losses = row.Int(7);
  r.user.ties = row.Int(8);
  r.bonusDay = row.OptionalInt(9);
  r.bonusSeries = static_cast<int>(row.Int(10));
  r.videoWindowStart = row.OptionalInt(11);
  r.videoUsed = static_cast<int>(row.Int(12));
  return r;
}

inline bool IsPerson(const User& user) { return !user.isRobot && !user.isHouse; }

enum class Apply { Applied, Duplicate, Negative };

struct MatchRow {
  std::string id;
  std::int64_t bet = 0;
  int rakePercent = 0;
  std::array<AccountId, 2> seats{};
  std::array<AccountId, 2> payers{};
  std::int64_t pot = 0;
  std::int64_t state = kRunning;
  std::int64_t winCoins = 0;
};

}  // namespace detail

using namespace detail;  // the stores' own files are the only ones to include this header

// The store's rules written once over a SQL connection: every Store operation as a transaction of
// statements with bound parameters. `Sql` names the connection's types (Db, Statement,
// Transaction, ReadTransaction) and the few texts where the dialects differ (kBoardIndex,
// kForUpdate, kNextGrantNumber); the SQL otherwise is
// common to SQLite and PostgreSQL. The concrete stores own the connection, open and migrate it,
// and decide what happens when a transaction cannot go through (PostgreSQL retries it).
template <class Sql>
class StoreCore {
 public:
  using Db = typename Sql::Db;
  using Statement = typename Sql::Statement;
  using Transaction = typename Sql::Transaction;
  using ReadTransaction = typename Sql::ReadTransaction;

  StoreCore(Db& connection, StoreSettings s) : db(connection), settings(std::move(s)) {
    if (!settings.clock) {
      settings.clock = SystemWallClock();
    }
    calendar.dayOffset = settings.dayOffset;
    calendar.seriesLength = static_cast<int>(settings.bonusAmounts.size());
    window.perWindow = settings.videosPerWindow;
    window.length = settings.videoWindow;
  }

  SignInResult SignIn(const SignInForm& form, bool mayCreate);
  std::optional<User> FindUser(AccountId id);
  std::optional<User> EnsureRobot(const RobotSeed& seed);
  std::vector<User> Robots();
  User House();

  EscrowReceipt Escrow(const MatchStake& stake);
  CloseResult Settle(const MatchSettlement& settlement);
  CloseResult Void(std::string_view matchId);
  std::vector<std::string> VoidRunningMatches();
  GrantResult Grant(AccountId user, std::int64_t amount, std::string_view note, std::string_view reference);
  std::vector<LedgerEntry> RecentLedger(AccountId user, int limit);
  LedgerCheck CheckLedger();

  LeaderboardPage GetLeaderboard(AccountId user);
  std::optional<BonusState> Bonus(AccountId user);
  BonusClaim ClaimBonus(AccountId user);
  std::optional<VideoState> Video(AccountId user);
  VideoCredit CreditVideo(AccountId user, std::string_view eventId);

  Db& db;
  StoreSettings settings;
  BonusCalendar calendar;
  VideoWindow window;
  AccountId houseId = 0;

  std::chrono::sys_seconds Now() const { return settings.clock(); }
  std::int64_t NowCount() const { return Now().time_since_epoch().count(); }

  std::optional<UserRow> LoadUser(AccountId id) {
    static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = ?1";
    return LoadUserWith(sql, id);
  }

  // The user's row, locked until the transaction ends where the database has row locks: for an
  // operation that decides from the row what to write, so two servers doing it at once take turns.
  std::optional<UserRow> LoadUserForUpdate(AccountId id) {
    static const std::string sql =
        "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = ?1" + std::string(Sql::kForUpdate);
    return LoadUserWith(sql, id);
  }

  std::optional<UserRow> LoadUserWith(const std::string& sql, AccountId id) {
    Statement query = db.Prepare(sql);
    query.Bind(1, id);
    if (!query.Step()) {
      return std::nullopt;
    }
    return ReadUser(query);
  }

  std::optional<UserRow> LoadUserByLogin(std::string_view type, std::string_view key) {
    static const std::string sql =
        "SELECT " + std::string(kUserColumns) + " FROM users WHERE login_type = ?1 AND login_key = ?2";
    Statement query = db.Prepare(sql);
    query.Bind(1, type).Bind(2, key);
    if (!query.Step()) {
      return std::nullopt;
    }
    return ReadUser(query);
  }

  AccountId InsertUser(std::string_view type, std::string_view key, Kind kind, std::string_view name,
                    std::string_view picture) {
    Statement insert = db.Prepare(
        "INSERT INTO users(login_type, login_key, kind, name, picture, coins, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6) RETURNING id");
    insert.Bind(1, type).Bind(2, key).Bind(3, static_cast<std::int64_t>(kind)).Bind(4, name).Bind(5, picture);
    insert.Bind(6, NowCount());
    if (!insert.Step()) {
      throw StoreError("insert of an account returned no id");
    }
    return insert.Int(0);
  }

  // One change of a balance with its ledger row. On Duplicate or Negative nothing of it stays
  // only once the caller rolls its transaction back (which every caller does).
  Apply ApplyDelta(AccountId user, std::int64_t delta, std::string_view why, std::string_view reference,
                   std::string_view note = {}) {
    {
      Statement row = db.Prepare(
          "INSERT INTO ledger(user_id, delta, reason, reference, note, at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
          "ON CONFLICT(reason, reference, user_id) DO NOTHING");
      row.Bind(1, user).Bind(2, delta).Bind(3, why).Bind(4, reference).Bind(5, note).Bind(6, NowCount());
      row.Run();
    }
    if (db.Changes() == 0) {
      return Apply::Duplicate;
    }
    {
      Statement update = db.Prepare("UPDATE users SET coins = coins + ?2 WHERE id = ?1 AND coins + ?2 >= 0");
      update.Bind(1, user).Bind(2, delta);
      update.Run();
    }
    return db.Changes() == 0 ? Apply::Negative : Apply::Applied;
  }

  bool LedgerHas(AccountId user, std::string_view why, std::string_view reference) {
    Statement query = db.Prepare("SELECT 1 FROM ledger WHERE reason = ?1 AND reference = ?2 AND user_id = ?3");
    query.Bind(1, why).Bind(2, reference).Bind(3, user);
    return query.Step();
  }

  std::int64_t Coins(AccountId id) {
    Statement query = db.Prepare("SELECT coins FROM users WHERE id = ?1");
    query.Bind(1, id);
    return query.Step() ? query.Int(0) : 0;
  }

  std::int64_t BonusAmount(int day) const {
    const auto& table = settings.bonusAmounts;
    if (table.empty()) {
      return 0;
    }
    const std::size_t index = static_cast<std::size_t>(std::clamp(day, 1, static_cast<int>(table.size())) - 1);
    return table[index];
  }

  BonusState BonusOf(const UserRow& row) const {
    const std::int64_t today = calendar.DayOf(Now());
    BonusState state;
    state.available = row.bonusDay != today;
    state.day = state.available ? calendar.SeriesDayOn(today, row.bonusDay, row.bonusSeries)
                                : std::max(row.bonusSeries, 1);
    state.amount = BonusAmount(state.day);
    return state;
  }

  VideoWindow::Slots SlotsOf(const UserRow& row) const {
    std::optional<std::chrono::sys_seconds> start;
    if (row.videoWindowStart) {
      start = std::chrono::sys_seconds(std::chrono::seconds(*row.videoWindowStart));
    }
    return window.At(Now(), start, row.videoUsed);
  }

  VideoState VideoOf(const UserRow& row) const {
    const VideoWindow::Slots slots = SlotsOf(row);
    return VideoState{slots.remaining, settings.videoCoins, slots.secondsToNext};
  }

  void EnsureHouse() {
    Transaction transaction(db);
    if (auto house = LoadUserByLogin(kHouseLogin, kHouseKey)) {
      houseId = house->user.id;
      return;
    }
    houseId = InsertUser(kHouseLogin, kHouseKey, kHouse, "House", kDefaultAvatar);
    if (settings.houseStartCoins > 0) {
      ApplyDelta(houseId, settings.houseStartCoins, reason::kStart, kStartReference);
    }
    transaction.Commit();
  }

  // The match's row, locked (as LoadUserForUpdate) when `lock`: closing a match decides from its state.
  std::optional<MatchRow> LoadMatch(std::string_view id, bool lock = false) {
    static const std::string plain =
        "SELECT id, bet, rake_percent, seat0, seat1, payer0, payer1, pot, state, win_coins FROM matches WHERE id = ?1";
    static const std::string locked = plain + std::string(Sql::kForUpdate);
    Statement query = db.Prepare(lock ? locked : plain);
    query.Bind(1, id);
    if (!query.Step()) {
      return std::nullopt;
    }
    MatchRow m;
    m.id = query.Text(0);
    m.bet = query.Int(1);
    m.rakePercent = static_cast<int>(query.Int(2));
    m.seats = {query.Int(3), query.Int(4)};
    m.payers = {query.Int(5), query.Int(6)};
    m.pot = query.Int(7);
    m.state = query.Int(8);
    m.winCoins = query.Int(9);
    return m;
  }

  std::array<SeatBalance, 2> SeatBalances(const std::array<AccountId, 2>& seats) {
    std::array<SeatBalance, 2> balances{};
    for (std::size_t i = 0; i < 2; ++i) {
      const auto row = LoadUser(seats[i]);
      balances[i] = SeatBalance{seats[i], row ? row->user.coins : 0, row && row->user.isRobot};
    }
    return balances;
  }

  void CloseMatch(const MatchRow& m, MatchState state, std::optional<AccountId> winner, std::int64_t winCoins) {
    Statement update = db.Prepare(
        "UPDATE matches SET state = ?2, pot = 0, winner = ?3, win_coins = ?4, ended_at = ?5 WHERE id = ?1");
    update.Bind(1, m.id).Bind(2, static_cast<std::int64_t>(state)).Bind(3, winner).Bind(4, winCoins);
    update.Bind(5, NowCount());
    update.Run();
  }

  void Count(AccountId user, std::string_view column) {
    // The column is one of three constants of this file, never input.
    std::string_view sql = column == "wins"     ? "UPDATE users SET wins = wins + 1 WHERE id = ?1"
                           : column == "losses" ? "UPDATE users SET losses = losses + 1 WHERE id = ?1"
                                                : "UPDATE users SET ties = ties + 1 WHERE id = ?1";
    Statement update = db.Prepare(sql);
    update.Bind(1, user);
    update.Run();
  }

  // Both bets back to whoever paid them. Refunds cannot fail: they return what escrow took.
  void Refund(const MatchRow& m) {
    for (AccountId payer : m.payers) {
      if (ApplyDelta(payer, m.bet, reason::kRefund, m.id) != Apply::Applied) {
        throw StoreError("refund of match " + m.id + " was refused");
      }
    }
  }
};

// ---- accounts ----

template <class Sql>
SignInResult StoreCore<Sql>::SignIn(const SignInForm& form, bool mayCreate) {
  SignInResult result;
  if ((form.loginType != kGuestLogin && form.loginType != kSocialLogin) || !IsLoginKey(form.loginKey)) {
    result.status = SignInStatus::BadRequest;
    return result;
  }
  StoreCore& s = *this;
  Transaction transaction(s.db);
  const std::optional<std::string> name = CleanUserName(form.name);
  const bool pictureOk = IsPictureFor(form.loginType, form.picture);
  std::optional<UserRow> row = s.LoadUserByLogin(form.loginType, form.loginKey);
  if (!row && !mayCreate) {
    result.status = SignInStatus::NewAccountRefused;
    return result;
  }
  if (!row) {
    const AccountId id = s.InsertUser(form.loginType, form.loginKey, kPerson, name.value_or(""),
                                   pictureOk ? std::string_view(form.picture) : kDefaultAvatar);
    if (!name) {
      // An unusable name still gets the account a readable one.
      Statement update = s.db.Prepare("UPDATE users SET name = ?2 WHERE id = ?1");
      update.Bind(1, id).Bind(2, "Player" + AccountIdText(id));
      update.Run();
    }
    if (s.settings.startCoins > 0 &&
        s.ApplyDelta(id, s.settings.startCoins, reason::kStart, kStartReference) != Apply::Applied) {
      throw StoreError("start grant refused");
    }
    result.created = true;
  } else {
    if (name && *name != row->user.name) {
      Statement update = s.db.Prepare("UPDATE users SET name = ?2 WHERE id = ?1");
      update.Bind(1, row->user.id).Bind(2, *name);
      update.Run();
    }
    if (pictureOk && form.picture != row->user.picture) {
      Statement update = s.db.Prepare("UPDATE users SET picture = ?2 WHERE id = ?1");
      update.Bind(1, row->user.id).Bind(2, form.picture);
      update.Run();
    }
  }
  row = s.LoadUserByLogin(form.loginType, form.loginKey);
  transaction.Commit();
  result.status = SignInStatus::Ok;
  result.user = row->user;
  result.bonus = s.BonusOf(*row);
  result.video = s.VideoOf(*row);
  return result;
}

template <class Sql>
std::optional<User> StoreCore<Sql>::FindUser(AccountId id) {
  auto row = this->LoadUser(id);
  if (!row) {
    return std::nullopt;
  }
  return row->user;
}

template <class Sql>
std::optional<User> StoreCore<Sql>::EnsureRobot(const RobotSeed& seed) {
  StoreCore& s = *this;
  const std::optional<std::string> name = CleanUserName(seed.name);
  if (!IsLoginKey(seed.key) || !name || !IsAvatarPicture(seed.picture)) {
    return std::nullopt;
  }
  Transaction transaction(s.db);
  auto row = s.LoadUserByLogin(kRobotLogin, seed.key);
  if (!row) {
    const AccountId id = s.InsertUser(kRobotLogin, seed.key, kRobot, *name, seed.picture);
    if (s.settings.robotStartCoins > 0 &&
        s.ApplyDelta(id, s.settings.robotStartCoins, reason::kStart, kStartReference) != Apply::Applied) {
      throw StoreError("robot start grant refused");
    }
    row = s.LoadUserByLogin(kRobotLogin, seed.key);
  }
  transaction.Commit();
  return row->user;
}

template <class Sql>
std::vector<User> StoreCore<Sql>::Robots() {
  static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE kind = 1 ORDER BY id";
  Statement query = this->db.Prepare(sql);
  std::vector<User> robots;
  while (query.Step()) {
    robots.push_back(ReadUser(query).user);
  }
  return robots;
}

template <class Sql>
User StoreCore<Sql>::House() {
  auto row = this->LoadUser(this->houseId);
  if (!row) {
    throw StoreError("the house account is missing");
  }
  return row->user;
}

// ---- wallet ----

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
  result.balances = s.SeatBalances(stake.seats);
  transaction.Commit();
  result.status = EscrowStatus::Ok;
  return result;
}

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
    const auto winnerSeat = std::find(match->seats.begin(), match->seats.end(), *settlement.winner);
    if (winnerSeat == match->seats.end()) {
      result.status = CloseStatus::BadRequest;
      return result;
    }
    const std::size_t w = static_cast<std::size_t>(winnerSeat - match->seats.begin());
    const std::int64_t pot = match->pot;
    const std::int64_t rake = pot * match->rakePercent / 100;
    winCoins = pot - rake;
    if (s.ApplyDelta(match->payers[w], winCoins, reason::kWin, match->id) != Apply::Applied ||
        (rake > 0 && s.ApplyDelta(s.houseId, rake, reason::kRake, match->id) != Apply::Applied)) {
      throw StoreError("payout of match " + match->id + " was refused");
    }
    s.Count(match->seats[w], "wins");
    s.Count(match->seats[1 - w], "losses");
  }
  s.CloseMatch(*match, kSettled, settlement.winner, winCoins);
  result.balances = s.SeatBalances(match->seats);
  transaction.Commit();
  result.status = CloseStatus::Ok;
  result.winCoins = winCoins;
  return result;
}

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
  if (row->user.coins + amount > kMaxCoins) {
    result.status = GrantStatus::TooLarge;
    return result;
  }
  std::string ref(reference);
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
  check.ok = check.mismatches.empty() && check.negativeBalances == 0 && check.unbalancedMatches.empty();
  return check;
}

// ---- services ----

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
  const auto after = s.LoadUser(user);
  transaction.Commit();
  credit.status = VideoCreditStatus::Credited;
  credit.coins = after->user.coins;
  credit.video = s.VideoOf(*after);
  return credit;
}

}  // namespace server
