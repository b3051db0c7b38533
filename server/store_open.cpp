/*
 * Tells which kind of run store a database name means by its prefix alone, constructs that store,
 * and gives a form of the name for the log. A PostgreSQL store gets the name whole, a SQLite store
 * gets it without the prefix.
 */
#include "server/store_open.h"

#include <libpq-fe.h>

#include "server/store_postgres.h"
#include "server/store_sqlite.h"

namespace {

constexpr std::string_view SqlitePrefix = "sqlite:";

bool IsPostgresUri(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

}  // namespace

bool IsDatabaseName(std::string_view database) {
    return (database.starts_with(SqlitePrefix) && database.size() > SqlitePrefix.size()) || IsPostgresUri(database);
}

std::unique_ptr<RunStore> OpenRunStore(const std::string& database) {
    if (IsPostgresUri(database)) return std::make_unique<PostgresRunStore>(database);
    if (database.starts_with(SqlitePrefix)) {
        return std::make_unique<SqliteRunStore>(database.substr(SqlitePrefix.size()));
    }
    throw std::runtime_error("the database is sqlite:PATH or postgresql://...");
}

std::string DatabaseForLog(const std::string& database) {
    if (!IsPostgresUri(database)) return database;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(database.c_str(), &error);
    PQfreemem(error);
    // Text that libpq cannot parse is not repeated in the log, as a password may stand anywhere in
    // it.
    if (options == nullptr) return "a PostgreSQL database";
    std::string said = "PostgreSQL";
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        const std::string_view keyword = option->keyword;
        // Only these four may be shown, so the password and other options stay out; val is null
        // for an option that has no value.
        if (option->val != nullptr && (keyword == "host" || keyword == "port" || keyword == "dbname" || keyword == "user")) {
            said += " " + std::string(keyword) + "=" + option->val;
        }
    }
    PQconninfoFree(options);
    return said;
}
