/*
 * Wraps one SQLite connection so that failed calls surface as StoreError and destructors release
 * what was taken. Db compiles an SQL text on first use and caches the result; a Statement borrows
 * that entry, is bound, stepped and read, and hands it back on destruction. The transaction
 * classes run their opening and commit through the same cache, so the Db must outlive both.
 */
#include "server/store/SqliteDb.hpp"

#include <algorithm>

#include <sqlite3.h>

#include "server/store/StoreError.hpp"

namespace server::sqlite {

Statement::Statement(Db& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

// Reset alone keeps the bound values, so they are cleared too: the next borrower of this cached
// statement starts with every parameter NULL.
Statement::~Statement() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
    db_.Fail("bind");
  }
  return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
  // An empty view may have no data pointer, which SQLite would take for NULL.
  const char* text = value.data() != nullptr ? value.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
  if (sqlite3_bind_text64(stmt_, index, text, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    db_.Fail("bind");
  }
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) {
    db_.Fail("bind");
  }
  return *this;
}

Statement& Statement::Bind(int index, std::optional<std::int64_t> value) {
  return value ? Bind(index, *value) : BindNull(index);
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc == SQLITE_DONE) {
    return false;
  }
  // Fail throws, so no return is needed here.
  db_.Fail("step");
}

void Statement::Run() {
  while (Step()) {
  }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::optional<std::int64_t> Statement::OptionalInt(int column) const {
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
    return std::nullopt;
  }
  return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
  // The text is fetched before its size: the fetch may convert the value, and the byte count must
  // be that of the converted text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

Db::Db(const std::filesystem::path& file) {
  const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    std::string what = "cannot open the database " + file.string() + ": " +
                       (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // A failed open can still leave a handle, and the destructor does not run when a constructor
    // throws, so it is closed here, after its message was read.
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError(what);
  }
  sqlite3_extended_result_codes(db_, 1);
}

Db::~Db() {
  // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
  for (auto& [sql, stmt] : cache_) {
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db_);
}

// Two live Statements for the same SQL would share one cursor and its bindings, so let one end
// before preparing that text again.
Statement Db::Prepare(std::string_view sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
      Fail("prepare");
    }
    it = cache_.emplace(std::string(sql), stmt).first;
  }
  return Statement(*this, it->second);
}

void Db::Exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a view does not promise.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("exec");
  }
}

void Db::Run(std::string_view sql) { Prepare(sql).Run(); }

std::vector<unsigned char> Db::Serialize() const {
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
  if (bytes == nullptr) Fail("serialize");
  std::vector<unsigned char> image(bytes, bytes + size);
  sqlite3_free(bytes);
  return image;
}

void Db::Deserialize(const std::vector<unsigned char>& image) {
  const auto size = static_cast<sqlite3_int64>(image.size());
  // The buffer must come from SQLite's allocator, since the flags below let SQLite resize and free
  // it.
  auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(image.size())));
  if (bytes == nullptr) throw StoreError("sqlite deserialize: out of memory");
  std::copy(image.begin(), image.end(), bytes);
  // A WAL database's image: in memory it has no log beside it, so its header says rollback
  // journal (the file format's read and write versions, bytes 18 and 19).
  if (image.size() >= 20 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
  // SQLite owns the copy from here on, freed even when this fails.
  if (sqlite3_deserialize(db_, "main", bytes, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
    Fail("deserialize");
  }
}

std::int64_t Db::Changes() const { return sqlite3_changes64(db_); }

std::int64_t Db::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// The message is that of the connection's latest failed call, so call this before any other SQLite
// call.
void Db::Fail(std::string_view what) const {
  throw StoreError("sqlite " + std::string(what) + ": " + sqlite3_errmsg(db_));
}

// IMMEDIATE takes the write lock up front, so a transaction that reads and then writes cannot lose
// the lock to another writer in between.
Transaction::Transaction(Db& db) : db_(db) { db_.Run("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    // Nothing to do when the rollback itself fails: the connection ends the transaction anyway.
    sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::Commit() {
  db_.Run("COMMIT");
  // Reached only when COMMIT succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

ReadTransaction::ReadTransaction(Db& db) : db_(db) { db_.Run("BEGIN"); }

// Uses sqlite3_exec directly because Run can throw, which a destructor must not.
ReadTransaction::~ReadTransaction() { sqlite3_exec(db_.Handle(), "COMMIT", nullptr, nullptr, nullptr); }

}  // namespace server::sqlite
