#include "server/store/PostgresDb.hpp"

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <cstring>

namespace server::pg {
namespace {

std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.pop_back();
  }
  return text;
}

bool IsLostRace(const PGresult* result) {
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return state != nullptr && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
}

}  // namespace

std::string DollarPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const bool placeholder = sql[i] == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]));
    out.push_back(placeholder ? '$' : sql[i]);
  }
  return out;
}

// ---- Statement ----

Statement::Statement(Db& db, std::string name) : db_(db), name_(std::move(name)) {}

Statement::~Statement() { PQclear(result_); }

Statement& Statement::Bind(int index, std::int64_t value) {
  return Bind(index, std::optional<std::int64_t>(value));
}

Statement& Statement::Bind(int index, std::string_view value) {
  if (index < 1) {
    throw StoreError("postgres bind: parameter index " + std::to_string(index));
  }
  if (params_.size() < static_cast<std::size_t>(index)) {
    params_.resize(static_cast<std::size_t>(index));
  }
  params_[static_cast<std::size_t>(index - 1)] = std::string(value);
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (index < 1) {
    throw StoreError("postgres bind: parameter index " + std::to_string(index));
  }
  if (params_.size() < static_cast<std::size_t>(index)) {
    params_.resize(static_cast<std::size_t>(index));
  }
  params_[static_cast<std::size_t>(index - 1)].reset();
  return *this;
}

Statement& Statement::Bind(int index, std::optional<std::int64_t> value) {
  if (!value) {
    return BindNull(index);
  }
  return Bind(index, std::string_view(std::to_string(*value)));
}

bool Statement::Step() {
  if (result_ == nullptr) {
    result_ = db_.Execute(name_, params_);
    rows_ = PQntuples(result_);
    row_ = 0;
  } else {
    ++row_;
  }
  return row_ < rows_;
}

void Statement::Run() {
  while (Step()) {
  }
}

const char* Statement::Value(int column) const {
  if (result_ == nullptr || row_ < 0 || row_ >= rows_ || column < 0 || column >= PQnfields(result_)) {
    throw StoreError("postgres: read of column " + std::to_string(column) + " outside the result");
  }
  return PQgetvalue(result_, row_, column);
}

std::int64_t Statement::Int(int column) const {
  const char* text = Value(column);
  if (PQgetisnull(result_, row_, column)) {
    return 0;
  }
  const std::size_t size = std::strlen(text);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text, text + size, value);
  if (ec != std::errc() || end != text + size) {
    throw StoreError("postgres: column " + std::to_string(column) + " is not a whole number");
  }
  return value;
}

std::optional<std::int64_t> Statement::OptionalInt(int column) const {
  Value(column);
  if (PQgetisnull(result_, row_, column)) {
    return std::nullopt;
  }
  return Int(column);
}

std::string Statement::Text(int column) const {
  const char* text = Value(column);
  return std::string(text, static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

// ---- Db ----

Db::Db(const std::string& url, ConnectLimits limits) {
  const std::string connectTimeout = std::to_string(limits.connectSeconds);
  const std::string options = "-c statement_timeout=" + std::to_string(limits.statementMilliseconds);
  const std::string userTimeout = std::to_string(limits.deadPeerMilliseconds);
  const std::string keepIdle = std::to_string(std::max(1, limits.deadPeerMilliseconds / 3000));
  // The deadlines come first so the URL may set its own; the URL is expanded in place (dbname).
  const char* keys[] = {"connect_timeout", "options", "tcp_user_timeout", "keepalives", "keepalives_idle",
                        "keepalives_interval", "keepalives_count", "client_encoding", "application_name",
                        "dbname", nullptr};
  const char* values[] = {connectTimeout.c_str(), options.c_str(), userTimeout.c_str(), "1", keepIdle.c_str(),
                          "1", "3", "UTF8", "sos-server", url.c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (conn_ == nullptr) {
    throw StoreError("postgres: out of memory for a connection");
  }
  if (PQstatus(conn_) != CONNECTION_OK) {
    // libpq's message names the host and the failure, never the password.
    std::string what = "cannot connect to postgres: " + Trimmed(PQerrorMessage(conn_));
    PQfinish(conn_);
    conn_ = nullptr;
    throw StoreError(what);
  }
  // Notices (a warning, a NOTICE from the server) are not errors: libpq would print them on
  // standard error, past the server's log.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  target_ = std::string(PQhost(conn_)) + ":" + PQport(conn_) + "/" + PQdb(conn_);
}

Db::~Db() { PQfinish(conn_); }

void Db::EnsureConnected() {
  if (PQstatus(conn_) == CONNECTION_OK) {
    return;
  }
  if (inTransaction_) {
    throw StoreError("postgres " + target_ + ": connection lost inside a transaction");
  }
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    throw StoreError("postgres " + target_ + ": connection lost: " + Trimmed(PQerrorMessage(conn_)));
  }
  // The server forgot the old connection's prepared statements.
  prepared_.clear();
}

void Db::Check(PGresult* result, int want, std::string_view what) {
  if (result != nullptr && PQresultStatus(result) == want) {
    return;  // the caller keeps and clears it
  }
  std::string message = "postgres " + std::string(what) + " on " + target_ + ": " +
                        Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
  const bool race = result != nullptr && IsLostRace(result);
  PQclear(result);
  if (race) {
    throw RetryableError(message);
  }
  throw StoreError(message);
}

Statement Db::Prepare(std::string_view sql) {
  EnsureConnected();
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    std::string name = "s" + std::to_string(++nextName_);
    const std::string text = DollarPlaceholders(sql);
    PGresult* result = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
    Check(result, PGRES_COMMAND_OK, "prepare");
    PQclear(result);
    it = prepared_.emplace(std::string(sql), std::move(name)).first;
  }
  return Statement(*this, it->second);
}

PGresult* Db::Execute(const std::string& name, const std::vector<std::optional<std::string>>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& param : params) {
    values.push_back(param ? param->c_str() : nullptr);
  }
  PGresult* result = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                    nullptr, 0);
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK) {
    Check(result, PGRES_COMMAND_OK, "statement");
  }
  const char* changed = PQcmdTuples(result);
  changes_ = (changed != nullptr && *changed != '\0') ? std::atoll(changed) : 0;
  return result;
}

void Db::Exec(std::string_view sql) {
  EnsureConnected();
  const std::string text(sql);
  PGresult* result = PQexec(conn_, text.c_str());
  Check(result, PGRES_COMMAND_OK, "exec");
  PQclear(result);
}

void Db::Begin(std::string_view sql) {
  Exec(sql);
  inTransaction_ = true;
}

void Db::Commit() {
  Exec("COMMIT");
  inTransaction_ = false;
}

void Db::Rollback() noexcept {
  inTransaction_ = false;
  // Nothing to end when a failed COMMIT or a lost connection has ended it already.
  if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    PQclear(PQexec(conn_, "ROLLBACK"));
  }
}

// ---- transactions ----

Transaction::Transaction(Db& db) : db_(db) { db_.Begin("BEGIN ISOLATION LEVEL SERIALIZABLE"); }

Transaction::~Transaction() {
  if (!done_) {
    db_.Rollback();
  }
}

void Transaction::Commit() {
  db_.Commit();
  done_ = true;
}

ReadTransaction::ReadTransaction(Db& db) : db_(db) { db_.Begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

ReadTransaction::~ReadTransaction() {
  // Nothing was written: ending it either way is the same.
  db_.Rollback();
}

}  // namespace server::pg
