#include "server/store/SqliteSchema.hpp"

#include <array>
#include <string>
#include <string_view>

#include "server/store/StoreError.hpp"

namespace server::sqlite {
namespace {

// Version 1: accounts, the ledger, matches.
//  users.kind: 0 a person, 1 a robot, 2 the house. coins can never go below zero (CHECK), and the
//  leaderboard reads people by (kind, coins DESC, id) through users_board.
//  ledger: one row per change of a balance; (reason, reference, user_id) is unique, so a retried
//  payment is refused by the database itself.
//  matches: the pot held while a match runs (state 0), then settled (1) or voided (2).
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  login_type TEXT NOT NULL,
  login_key TEXT NOT NULL,
  kind INTEGER NOT NULL,
  name TEXT NOT NULL,
  picture TEXT NOT NULL,
  coins INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0),
  wins INTEGER NOT NULL DEFAULT 0,
  losses INTEGER NOT NULL DEFAULT 0,
  ties INTEGER NOT NULL DEFAULT 0,
  bonus_day INTEGER,
  bonus_series INTEGER NOT NULL DEFAULT 0,
  video_window_start INTEGER,
  video_used INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  UNIQUE (login_type, login_key)
);
CREATE INDEX users_board ON users(kind, coins DESC, id);
CREATE TABLE ledger(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  delta INTEGER NOT NULL,
  reason TEXT NOT NULL,
  reference TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  at INTEGER NOT NULL,
  UNIQUE (reason, reference, user_id)
);
CREATE INDEX ledger_user ON ledger(user_id);
CREATE TABLE matches(
  id TEXT PRIMARY KEY,
  bet INTEGER NOT NULL,
  rake_percent INTEGER NOT NULL,
  seat0 INTEGER NOT NULL REFERENCES users(id),
  seat1 INTEGER NOT NULL REFERENCES users(id),
  payer0 INTEGER NOT NULL REFERENCES users(id),
  payer1 INTEGER NOT NULL REFERENCES users(id),
  pot INTEGER NOT NULL CHECK (pot >= 0),
  state INTEGER NOT NULL,
  winner INTEGER,
  win_coins INTEGER NOT NULL DEFAULT 0,
  started_at INTEGER NOT NULL,
  ended_at INTEGER
);
CREATE INDEX matches_running ON matches(state) WHERE state = 0;
)sql";

// Version 2: matches.node, the server that escrowed the match (empty: the only one), so a
// restarted server voids its own leftovers only.
constexpr std::string_view kVersion2 = R"sql(
ALTER TABLE matches ADD COLUMN node TEXT NOT NULL DEFAULT '';
)sql";

constexpr std::array<std::string_view, kSchemaVersion> kMigrations{kVersion1, kVersion2};

int UserVersion(Db& db) {
  Statement query = db.Prepare("PRAGMA user_version");
  return query.Step() ? static_cast<int>(query.Int(0)) : 0;
}

}  // namespace

void MigrateSchema(Db& db) {
  int version = UserVersion(db);
  if (version > kSchemaVersion) {
    throw StoreError("the database has schema version " + std::to_string(version) + ", newer than this server's " +
                     std::to_string(kSchemaVersion));
  }
  while (version < kSchemaVersion) {
    Transaction transaction(db);
    db.Exec(kMigrations[static_cast<std::size_t>(version)]);
    ++version;
    // A pragma takes no bound parameters; the value is this build's own constant.
    db.Exec("PRAGMA user_version = " + std::to_string(version));
    transaction.Commit();
  }
}

}  // namespace server::sqlite
