#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server::sqlite {

class Db;

// A prepared statement borrowed from the connection's cache for one use: values are bound by
// position (never spliced into the SQL text), and the statement is reset and its bindings cleared
// when the borrow ends.
class Statement {
 public:
  Statement(Db& db, sqlite3_stmt* stmt);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view value);
  Statement& BindNull(int index);
  Statement& Bind(int index, std::optional<std::int64_t> value);

  // Steps once: true while a row is available.
  bool Step();
  // Steps through to the end (for statements without rows).
  void Run();

  std::int64_t Int(int column) const;
  std::optional<std::int64_t> OptionalInt(int column) const;
  std::string Text(int column) const;

 private:
  Db& db_;
  sqlite3_stmt* stmt_;
};

// One SQLite connection with a cache of prepared statements, keyed by their SQL text (which is
// always a constant of the code).
class Db {
 public:
  explicit Db(const std::filesystem::path& file);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  Statement Prepare(std::string_view sql);
  // Runs fixed SQL without parameters (schema, pragmas, transaction control).
  void Exec(std::string_view sql);
  // Runs one fixed statement through the statement cache: for the ones run again and again
  // (transaction control), so they are parsed once per connection.
  void Run(std::string_view sql);
  // The whole main database as bytes, and a database replaced by a copy of such bytes (for an
  // in-memory database in a state made once).
  std::vector<unsigned char> Serialize() const;
  void Deserialize(const std::vector<unsigned char>& image);
  // Rows changed by the last statement.
  std::int64_t Changes() const;
  std::int64_t LastInsertId() const;
  [[noreturn]] void Fail(std::string_view what) const;

  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

// BEGIN IMMEDIATE (the writer's lock up front, so a transaction never fails half way on a lock
// upgrade); rolls back unless committed.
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

// A read-only snapshot (deferred BEGIN): the reads inside it see one consistent state.
class ReadTransaction {
 public:
  explicit ReadTransaction(Db& db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Db& db_;
};

}  // namespace server::sqlite
