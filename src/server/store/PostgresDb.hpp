#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/PostgresLimits.hpp"
#include "server/store/StoreError.hpp"

struct pg_conn;
struct pg_result;

namespace server::pg {

// A transaction that lost a race with a concurrent one: a deadlock (SQLSTATE 40P01), a
// serialization failure (40001), or a new row's key inserted by another transaction meanwhile
// (23505). It is rolled back whole: running it again is safe, and sees the other's work.
class RetryableError : public StoreError {
 public:
  RetryableError(const std::string& what, std::string sqlstate) : StoreError(what), sqlstate_(std::move(sqlstate)) {}
  // "40P01", "40001" or "23505".
  const std::string& SqlState() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

using ConnectLimits = PostgresLimits;

class Db;

// A prepared statement for one use: values are bound by position and sent apart from the SQL
// text (PQexecPrepared), never spliced into it. It runs at the first Step (or Run) and then walks
// the rows of its result.
class Statement {
 public:
  Statement(Db& db, std::string name);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view value);
  Statement& BindNull(int index);
  Statement& Bind(int index, std::optional<std::int64_t> value);

  // Runs the statement on the first call; true while a row is available.
  bool Step();
  void Run();

  std::int64_t Int(int column) const;
  std::optional<std::int64_t> OptionalInt(int column) const;
  std::string Text(int column) const;

 private:
  const char* Value(int column) const;

  Db& db_;
  std::string name_;
  std::vector<std::optional<std::string>> params_;
  pg_result* result_ = nullptr;
  int rows_ = 0;
  int row_ = -1;
};

// One PostgreSQL connection with its prepared statements, keyed by their SQL text (always a
// constant of the code). The SQL is written with SQLite's ?N placeholders, turned into $N here, so
// the store's statements read the same for both databases.
//
// A lost connection is reconnected at the next statement outside a transaction (not before the
// limits' reconnectPause after a failed try); the statements are prepared again on the new
// connection. Error messages name the server by host, port and
// database, never by the URL (which may carry a password).
class Db {
 public:
  // Connects to the server a postgres:// URL (or key=value conninfo) names. Throws StoreError.
  Db(const std::string& url, ConnectLimits limits);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  Statement Prepare(std::string_view sql);
  // Runs fixed SQL without parameters (schema, transaction control).
  void Exec(std::string_view sql);
  // Rows changed by the last statement.
  std::int64_t Changes() const { return changes_; }

  // Transaction bookkeeping: no reconnect may happen inside one.
  void Begin(std::string_view sql);
  void Commit();
  // Ends the open transaction without keeping it; never throws (the server drops it anyway when
  // the connection is gone).
  void Rollback() noexcept;

  // host:port/database, for messages.
  const std::string& Target() const { return target_; }

 private:
  friend class Statement;
  pg_result* Execute(const std::string& name, const std::vector<std::optional<std::string>>& params);
  // Checks a result; throws (RetryableError for a lost race) unless it has `want` status.
  void Check(pg_result* result, int want, std::string_view what);
  void EnsureConnected();

  ConnectLimits limits_;
  std::chrono::steady_clock::time_point nextReconnect_{};
  std::vector<std::string> secrets_;  // the URL's passwords, kept out of every message
  pg_conn* conn_ = nullptr;
  std::string target_;
  std::map<std::string, std::string, std::less<>> prepared_;  // SQL text -> statement name
  int nextName_ = 0;
  std::int64_t changes_ = 0;
  bool inTransaction_ = false;
};

// Turns ?N placeholders into PostgreSQL's $N.
std::string DollarPlaceholders(std::string_view sql);

// The passwords a URL or conninfo text carries (user:PASSWORD@, password=PASSWORD), as written.
std::vector<std::string> PasswordsIn(std::string_view url);
// The message with every one of `secrets` replaced by "***".
std::string Scrubbed(std::string message, const std::vector<std::string>& secrets);

// READ COMMITTED with the store's row locks: every statement sees what was committed before it,
// balances change by conditional updates (never below zero, never a lost update), and the rows an
// operation decides from are read FOR UPDATE. A lost race fails with a RetryableError (the store
// runs the operation again). Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Db& db_;
  bool done_ = false;
};

// A read-only snapshot (REPEATABLE READ): the reads inside it see one consistent state.
class ReadTransaction {
 public:
  explicit ReadTransaction(Db& db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Db& db_;
};

}  // namespace server::pg
