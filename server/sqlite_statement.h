#pragma once
// One prepared SQLite statement: values bound by position (from 1), rows stepped through, finalized with the
// object. Errors throw SqliteError with SQLite's message.

#include <cstdint>
#include <optional>
#include <string>
#include <stdexcept>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindBlob(int index, std::string_view bytes);
    // NULL when empty.
    SqliteStatement& BindNullable(int index, const std::optional<int>& value);

    // True while there is a row to read; false when done.
    bool Step();
    // Runs a statement that gives no rows.
    void Run();

    bool IsNull(int column);
    int64_t Integer(int column);
    std::string Text(int column);
    std::string Blob(int column);
    std::optional<int> OptionalInt(int column);

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs SQL with no values and no rows (the schema, pragmas, transactions).
void SqliteExecute(sqlite3* db, const char* sql);
