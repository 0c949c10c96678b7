#include "server/store/PostgresDb.hpp"

#include <libpq-fe.h>

#include <algorithm>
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

// Serialization failure, deadlock, or a unique key another transaction inserted meanwhile (the
// store checks for every row it inserts first, so only a concurrent insert can collide).
// Its SQLSTATE then; else empty.
std::string LostRace(const PGresult* result) {
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const bool lost = state != nullptr && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0 ||
                                         std::strcmp(state, "23505") == 0);
  return lost ? std::string(state) : std::string();
}

}  // namespace

std::vector<std::string> PasswordsIn(std::string_view url) {
  std::vector<std::string> found;
  // postgres://user:PASSWORD@host...
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    const std::size_t authority = scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?", authority), url.size());
    const std::size_t at = url.substr(0, end).rfind('@');
    if (at != std::string_view::npos && at > authority) {
      const std::size_t colon = url.find(':', authority);
      if (colon < at && colon + 1 < at) found.emplace_back(url.substr(colon + 1, at - colon - 1));
    }
  }
  // password=PASSWORD, as a URL parameter or a conninfo pair (quotes and all).
  std::string lower(url);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::size_t at = lower.find("password="); at != std::string::npos; at = lower.find("password=", at + 1)) {
    const std::size_t start = at + 9;
    const std::size_t end = std::min(url.find_first_of("& \t", start), url.size());
    if (end > start) found.emplace_back(url.substr(start, end - start));
  }
  return found;
}

std::string Scrubbed(std::string message, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    for (std::size_t at = message.find(secret); at != std::string::npos; at = message.find(secret, at + 3)) {
      message.replace(at, secret.size(), "***");
    }
  }
  return message;
}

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

Db::Db(const std::string& url, ConnectLimits limits) : limits_(std::move(limits)), secrets_(PasswordsIn(url)) {
  if (!limits_.clock) {
    limits_.clock = [] { return std::chrono::steady_clock::now(); };
  }
  const std::string connectTimeout = std::to_string(limits_.connectSeconds);
  const std::string options = "-c statement_timeout=" + std::to_string(limits_.statementMilliseconds);
  const std::string userTimeout = std::to_string(limits_.deadPeerMilliseconds);
  const std::string keepIdle = std::to_string(std::max(1, limits_.deadPeerMilliseconds / 3000));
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
    // libpq quotes what it cannot parse, the URL itself included: the password goes first.
    std::string what = "cannot connect to postgres: " + Scrubbed(Trimmed(PQerrorMessage(conn_)), secrets_);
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
  if (limits_.clock() < nextReconnect_) {
    throw StoreError("postgres " + target_ + ": connection lost; reconnecting after a pause");
  }
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    nextReconnect_ = limits_.clock() + limits_.reconnectPause;
    throw StoreError("postgres " + target_ + ": connection lost: " + Scrubbed(Trimmed(PQerrorMessage(conn_)), secrets_));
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
  const std::string race = result != nullptr ? LostRace(result) : std::string();
  PQclear(result);
  if (!race.empty()) {
    throw RetryableError(message, race);
  }
  throw StoreError(message);
}

Statement Db::Prepare(std::string_view sql) {
  EnsureConnected();
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    // Appended rather than "s" + ...: g++ 12 warns falsely (-Wrestrict) on that form in Release.
    std::string name(1, 's');
    name += std::to_string(++nextName_);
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

Transaction::Transaction(Db& db) : db_(db) { db_.Begin("BEGIN ISOLATION LEVEL READ COMMITTED"); }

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
