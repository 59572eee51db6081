/*
 * Wraps one SQLite connection. Database opens and configures it and turns each failing result code
 * into an ApiError through fail; Statement prepares, binds and steps queries on it; the two
 * transaction guards bracket work with BEGIN and then COMMIT or ROLLBACK. Statements and guards
 * hold a reference to their Database, so it must outlive them.
 */
#include "archive/db.hpp"

#include <sqlite3.h>

#include "archive/error.hpp"

namespace talven::archive {

namespace {
// How long a call waits, in milliseconds, for a lock held by another connection before SQLite
// reports busy.
constexpr int kBusyTimeoutMs = 15000;
}

void Database::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void Statement::Finalize::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

Database::Database(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const std::u8string name = file.u8string();  // SQLite takes UTF-8 file names on every system
  int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // The handle is owned before the check, so a failed open is still closed and fail can read its
  // message.
  db_.reset(raw);
  if (rc != SQLITE_OK) fail(rc);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Extended codes carry extra bits above the primary code, which is why fail masks them with
  // 0xff.
  sqlite3_extended_result_codes(raw, 1);
  exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

void Database::fail(int code) const {
  std::string detail = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
  // Example: an extended write I/O error masks to the primary I/O error code and reaches the
  // generic message carrying SQLite's own detail.
  int primary = code & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    throw ApiError(500, "L’archivio è occupato da un’altra operazione. Riprova fra qualche istante.");
  if (primary == SQLITE_FULL) throw ApiError(500, "Spazio su disco esaurito: l’archivio non è stato modificato.");
  throw ApiError(500, "Errore dell’archivio su disco: " + detail);
}

void Database::exec(const char* sql) {
  int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc);
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_.get()); }

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  stmt_.reset(raw);
  if (rc != SQLITE_OK) db.fail(rc);
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view need not outlive this call.
  int rc = sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_.fail(rc);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_.get(), index, value);
  if (rc != SQLITE_OK) db_.fail(rc);
  return *this;
}

Statement& Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_.get(), index);
  if (rc != SQLITE_OK) db_.fail(rc);
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.fail(rc);
}

void Statement::run() {
  while (step()) {
  }
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

std::string_view Statement::view(int column) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // A NULL column gives an empty view.
  if (!p) return {};
  return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column))};
}

std::string Statement::text(int column) const { return std::string(view(column)); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock at BEGIN, so any busy wait happens here rather than at a later
// write inside the transaction.
WriteTransaction::WriteTransaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

WriteTransaction::~WriteTransaction() {
  if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
  db_.exec("COMMIT");
  done_ = true;
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) { db_.exec("BEGIN"); }
ReadTransaction::~ReadTransaction() { sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr); }

}  // namespace talven::archive
