#pragma once
// One libpq connection and the results of its queries, each freed with its object. A query's values travel apart
// from its text (PQexecParams), never spliced into it; results come back as text, the bytes of a bytea column
// unescaped. Errors throw PostgresError with the server's message; after one, Broken() tells a lost connection
// from a refused statement.

#include <libpq-fe.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class PostgresError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A query's values, $1 first.
class PostgresValues {
public:
    PostgresValues& Add(int64_t value);
    PostgresValues& Add(std::string_view text);
    // Sent in binary, as they are.
    PostgresValues& AddBytes(std::string_view bytes);
    // NULL when empty.
    PostgresValues& AddNullable(const std::optional<int>& value);

private:
    friend class PostgresConnection;
    std::vector<std::string> values_;
    std::vector<bool> null_;
    std::vector<int> binary_;
};

class PostgresResult {
public:
    explicit PostgresResult(PGresult* result) : result_(result) {}
    ~PostgresResult() { PQclear(result_); }
    PostgresResult(PostgresResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;
    PostgresResult& operator=(PostgresResult&&) = delete;

    int Rows() const { return PQntuples(result_); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    std::string Text(int row, int column) const;
    int64_t Integer(int row, int column) const;
    std::optional<int> OptionalInt(int row, int column) const;
    std::string Bytes(int row, int column) const;

private:
    PGresult* result_;
};

class PostgresConnection {
public:
    // Connects to a libpq connection URI (postgresql://...); throws PostgresError when it cannot.
    explicit PostgresConnection(const std::string& uri);
    ~PostgresConnection() { PQfinish(connection_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    PostgresResult Query(const char* sql, const PostgresValues& values = {});
    // SQL with no values, perhaps several statements: the schema, a transaction's BEGIN and COMMIT.
    void Execute(const char* sql);
    // The connection was lost (the server restarted or went away): it answers nothing more.
    bool Broken() const { return PQstatus(connection_) != CONNECTION_OK; }

private:
    PostgresResult Checked(PGresult* result);

    PGconn* connection_;
};
