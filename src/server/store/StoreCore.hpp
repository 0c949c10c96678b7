#pragma once

// The store's rules over any SQL connection the stores provide (SQLite, PostgreSQL): the class and
// the helpers its operations share. The operations themselves are written in StoreCoreAccounts.hpp,
// StoreCoreWallet.hpp and StoreCoreServices.hpp. Included by the stores' own translation units
// only, each of which includes all three and instantiates StoreCore for its connection.

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/store/BonusCalendar.hpp"
#include "server/store/Store.hpp"
#include "server/store/StoreError.hpp"
#include "server/store/StoreSettings.hpp"
#include "server/store/VideoWindow.hpp"

namespace server {

namespace detail {

// Stored in users.kind. The leaderboard and Robots write 0 and 1 straight into their SQL, so these
// values have to match both the rows and those queries.
enum Kind : std::int64_t { kPerson = 0, kRobot = 1, kHouse = 2 };
// Stored in matches.state, with the running state written as a literal 0 in the SQL of Escrow,
// VoidRunningMatches and CheckLedger.
enum MatchState : std::int64_t { kRunning = 0, kSettled = 1, kVoided = 2 };

// The reference of the one start grant of an account.
inline constexpr std::string_view kStartReference = "account";
// Together with kHouseLogin this is how EnsureHouse recognises the house. With another key it
// would not find the existing account and would create a second one.
inline constexpr std::string_view kHouseKey = "house";
// Used for the house and for new accounts whose own picture does not pass validation.
inline constexpr std::string_view kDefaultAvatar = "1";
inline constexpr std::size_t kMaxNote = 200;

// The order is a contract with ReadUser, which reads by index. A column inserted in the middle
// shifts those after it.
inline constexpr std::string_view kUserColumns =
    "id, login_type, name, picture, coins, kind, wins, losses, ties, bonus_day, bonus_series, "
    "video_window_start, video_used";

// A users row with the bookkeeping the store needs besides the public record.
struct UserRow {
  User user;
  // The calendar day number of the last claim, empty before the first one.
  std::optional<std::int64_t> bonusDay;
  // The series day that claim counted as, from which the next day in the series is worked out.
  int bonusSeries = 0;
  // Seconds since the epoch at which the current video window began, or empty if there was none.
  std::optional<std::int64_t> videoWindowStart;
  int videoUsed = 0;
};

// Works on a statement standing on a row selected with kUserColumns. Templated because each
// connection brings its own Statement type with Int, Text and OptionalInt.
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

// Separates players from the robots and the house; the leaderboard rank, the bonus and the videos
// are for persons.
inline bool IsPerson(const User& user) { return !user.isRobot && !user.isHouse; }

// What ApplyDelta did. Callers turn Duplicate and Negative into a status or an exception, and in
// both cases leave without committing.
enum class Apply { Applied, Duplicate, Negative };

// Seats say who plays and payers say whose coins were staked; the two differ where a robot sits,
// because the house pays for it.
struct MatchRow {
  std::string id;
  std::int64_t bet = 0;
  int rakePercent = 0;
  std::array<AccountId, 2> seats{};
  std::array<AccountId, 2> payers{};
  // Twice the bet while the match runs, 0 once it is closed.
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

  // The body reads settings rather than s, which has been moved from. The connection must outlive
  // this object, because a reference to it is kept.
  StoreCore(Db& connection, StoreSettings s) : db(connection), settings(std::move(s)) {
    // A missing clock is replaced before anything calls Now, which would otherwise invoke an empty
    // function.
    if (!settings.clock) {
      settings.clock = SystemWallClock();
    }
    calendar.dayOffset = settings.dayOffset;
    // One series day per amount, so changing the number of amounts changes the length of the
    // series.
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
  // Remains 0 until EnsureHouse sets it. Escrow, Settle and House rely on it.
  AccountId houseId = 0;

  std::chrono::sys_seconds Now() const { return settings.clock(); }
  // Whole seconds since the epoch, the unit of the stored times.
  std::int64_t NowCount() const { return Now().time_since_epoch().count(); }

  std::optional<UserRow> LoadUser(AccountId id) {
    static const std::string sql = "SELECT " + std::string(kUserColumns) + " FROM users WHERE id = ?1";
    return LoadUserWith(sql, id);
  }

  // The user's row, locked until the transaction ends where the database has row locks: for an
  // operation that decides from the row what to write, so two servers doing it at once take turns.
  std::optional<UserRow> LoadUserForUpdate(AccountId id) {
    // The lock clause goes at the very end of the statement; for SQLite it is empty, and the text
    // equals the one in LoadUser.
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

  // Coins start at 0 and the caller adds start coins with ApplyDelta. Writing them here directly
  // would leave a balance without ledger rows, which CheckLedger reports as a mismatch.
  AccountId InsertUser(std::string_view type, std::string_view key, Kind kind, std::string_view name,
                    std::string_view picture) {
    Statement insert = db.Prepare(
        "INSERT INTO users(login_type, login_key, kind, name, picture, coins, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6) RETURNING id");
    insert.Bind(1, type).Bind(2, key).Bind(3, static_cast<std::int64_t>(kind)).Bind(4, name).Bind(5, picture);
    insert.Bind(6, NowCount());
    // RETURNING makes the insert yield a row, so it is stepped like a query and the new id comes
    // from the same statement.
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
      // The insert comes before the balance change because the unique key on reason, reference and
      // user decides whether this is a repeat. A conflict inserts nothing and gives a change count
      // of 0.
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
      // Check and change are one statement, so no other writer can get between them. From 40 coins
      // a delta of -40 leaves 0 and is applied; -41 matches no row.
      Statement update = db.Prepare("UPDATE users SET coins = coins + ?2 WHERE id = ?1 AND coins + ?2 >= 0");
      update.Bind(1, user).Bind(2, delta);
      update.Run();
    }
    return db.Changes() == 0 ? Apply::Negative : Apply::Applied;
  }

  // Asks for a repeat without writing, so a caller can answer it before looking at other rules. It
  // matches the same three columns as the conflict clause in ApplyDelta.
  bool LedgerHas(AccountId user, std::string_view why, std::string_view reference) {
    Statement query = db.Prepare("SELECT 1 FROM ledger WHERE reason = ?1 AND reference = ?2 AND user_id = ?3");
    query.Bind(1, why).Bind(2, reference).Bind(3, user);
    return query.Step();
  }

  // Used to read a balance back after a change. An unknown user gives 0 rather than an error.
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
    // The day is clamped to the table before the shift to a zero-based index: with five amounts,
    // day 6 pays the fifth and day 0 pays the first.
    const std::size_t index = static_cast<std::size_t>(std::clamp(day, 1, static_cast<int>(table.size())) - 1);
    return table[index];
  }

  BonusState BonusOf(const UserRow& row) const {
    const std::int64_t today = calendar.DayOf(Now());
    BonusState state;
    // An empty bonusDay is unequal to today as well, so a user who has not claimed yet finds the
    // bonus available. Inequality also means that a stored day later than today does not block it.
    state.available = row.bonusDay != today;
    // While the bonus is open this is the day a claim would count as, and ClaimBonus stores
    // exactly that value. Once claimed, the stored day is shown, raised to at least 1.
    state.day = state.available ? calendar.SeriesDayOn(today, row.bonusDay, row.bonusSeries)
                                : std::max(row.bonusSeries, 1);
    state.amount = BonusAmount(state.day);
    return state;
  }

  VideoWindow::Slots SlotsOf(const UserRow& row) const {
    // A NULL in the row stays an empty start, which differs from a window that began at second 0.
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

  // Finds the house account or creates it with its start coins, and remembers its id. Later starts
  // take the first branch, so houseStartCoins matters only when the account is created.
  void EnsureHouse() {
    Transaction transaction(db);
    if (auto house = LoadUserByLogin(kHouseLogin, kHouseKey)) {
      houseId = house->user.id;
      // Leaves without a commit because nothing was written.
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
    // Both texts are built once, and the locking one only adds the dialect's clause.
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

  // Reads the seats and not the payers, so a robot's entry holds the robot's own coins and not
  // those of the house that staked for it. Inside a transaction the result includes its
  // uncommitted changes.
  std::array<SeatBalance, 2> SeatBalances(const std::array<AccountId, 2>& seats) {
    std::array<SeatBalance, 2> balances{};
    for (std::size_t i = 0; i < 2; ++i) {
      const auto row = LoadUser(seats[i]);
      balances[i] = SeatBalance{seats[i], row ? row->user.coins : 0, row && row->user.isRobot};
    }
    return balances;
  }

  // Call it in the transaction that returns or pays out the pot. Setting the pot to 0 without
  // those ledger rows, or the reverse, makes CheckLedger list the match as unbalanced. A missing
  // winner is bound as no value, for ties and voids.
  void CloseMatch(const MatchRow& m, MatchState state, std::optional<AccountId> winner, std::int64_t winCoins) {
    Statement update = db.Prepare(
        "UPDATE matches SET state = ?2, pot = 0, winner = ?3, win_coins = ?4, ended_at = ?5 WHERE id = ?1");
    update.Bind(1, m.id).Bind(2, static_cast<std::int64_t>(state)).Bind(3, winner).Bind(4, winCoins);
    update.Bind(5, NowCount());
    update.Run();
  }

  // Counts for the seated account, so a robot collects its own results although the house handles
  // its coins. A name other than wins or losses counts as a tie.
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
      // The match id is the reference, so a match can be refunded once per payer. The exception
      // leaves the caller's transaction uncommitted, and a refund already made to the other payer
      // goes with it.
      if (ApplyDelta(payer, m.bet, reason::kRefund, m.id) != Apply::Applied) {
        throw StoreError("refund of match " + m.id + " was refused");
      }
    }
  }
};

}  // namespace server
