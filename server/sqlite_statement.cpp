/*
 * Wraps one prepared statement from prepare to finalize and turns SQLite's error codes into
 * exceptions. A caller binds its values, then reads columns after each Step that returned true;
 * the Bind methods return the statement so that calls chain. Throw picks the exception's type from
 * the connection's latest error, so it has to run before another call on that connection replaces
 * it.
 */
#include "server/sqlite_statement.h"

#include <sqlite3.h>

#include "server/store.h"  // StoreUnavailable

namespace {

// A full disk (or one that refuses a write) passes: the request may be sent again, as while a database server is
// out of reach, and a worker keeps its verdict until it can be written.
[[noreturn]] void Throw(sqlite3* db, const std::string& why) {
    // The low byte is the primary code: an extended one such as SQLITE_IOERR_WRITE, 778, becomes
    // 10, SQLITE_IOERR.
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_FULL || code == SQLITE_IOERR) throw StoreUnavailable("SQLite cannot write: " + why);
    throw SqliteError(why);
}

[[noreturn]] void Fail(sqlite3* db, const std::string& what) { Throw(db, what + ": " + sqlite3_errmsg(db)); }

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // The destructor does not run when a constructor throws; nothing leaks, since a failed prepare
    // leaves statement_ null.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
        Fail(db, "cannot prepare a statement");
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) Fail(db_, "cannot bind a value");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the text at once, so the view need not outlive this call.
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        Fail(db_, "cannot bind a text");
    }
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(db_, "cannot bind the bytes");
    }
    return *this;
}

SqliteStatement& SqliteStatement::BindNullable(int index, const std::optional<int>& value) {
    if (value) return Bind(index, static_cast<int64_t>(*value));
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) Fail(db_, "cannot bind a null");
    return *this;
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    Fail(db_, "a statement failed");
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

bool SqliteStatement::IsNull(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

int64_t SqliteStatement::Integer(int column) { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::Text(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is asked for after the text, because sqlite3_column_text may convert the value
    // and change its size.
    return text ? std::string(text, sqlite3_column_bytes(statement_, column)) : std::string();
}

std::string SqliteStatement::Blob(int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    // SQLite gives a null pointer for a blob of no bytes too, so it reads the same as NULL here.
    return bytes ? std::string(bytes, sqlite3_column_bytes(statement_, column)) : std::string();
}

std::optional<int> SqliteStatement::OptionalInt(int column) {
    // Integer alone would read NULL as 0.
    if (IsNull(column)) return std::nullopt;
    return static_cast<int>(Integer(column));
}

void SqliteExecute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before it is freed.
        const std::string why = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        Throw(db, why);
    }
}
