/*
 * Wraps libpq so that failures become exceptions and results free themselves. PostgresValues
 * gathers the parameters in three lists kept in step, Query lays them out as the arrays libpq
 * wants, and Checked takes every result, throwing unless the statement succeeded. The
 * PostgresResult readers then convert the text libpq returns. A connection that fails to open is
 * closed before the constructor throws.
 */
#include "server/postgres_connection.h"

#include <charconv>

namespace {

// How long a connection may take to open when the URI does not say: a database that does not answer fails the
// request instead of holding its thread.
constexpr const char* ConnectSeconds = "10";

// libpq's messages run over several lines, indented; a log line is one.
std::string OneLine(std::string message) {
    std::string line;
    bool space = false;
    for (const char c : message) {
        if (c == '\n' || c == '\t' || c == ' ') {
            space = true;
            continue;
        }
        // The gap is written only before a following character, so leading and trailing space
        // vanish: "a\n  b\n" becomes "a b".
        if (space && !line.empty()) line += ' ';
        space = false;
        line += c;
    }
    return line;
}

// The server's notices ("relation already exists, skipping") are not the server's to print.
void IgnoreNotice(void*, const char*) {}

}  // namespace

PostgresValues& PostgresValues::Add(int64_t value) { return Add(std::string_view(std::to_string(value))); }

PostgresValues& PostgresValues::Add(std::string_view text) {
    values_.emplace_back(text);
    null_.push_back(false);
    binary_.push_back(0);
    return *this;
}

PostgresValues& PostgresValues::AddBytes(std::string_view bytes) {
    // Add puts an entry in all three lists, and only the format flag of the last one is changed,
    // so the parameter numbers stay aligned.
    Add(bytes);
    binary_.back() = 1;
    return *this;
}

PostgresValues& PostgresValues::AddNullable(const std::optional<int>& value) {
    if (value) return Add(static_cast<int64_t>(*value));
    // The empty text only holds the parameter's place; Query sends a null pointer for it because
    // of the flag.
    Add(std::string_view());
    null_.back() = true;
    return *this;
}

std::string PostgresResult::Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

int64_t PostgresResult::Integer(int row, int column) const {
    const char* text = PQgetvalue(result_, row, column);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text, text + PQgetlength(result_, row, column), value);
    // A NULL column reads as empty text and ends here too, which is why OptionalInt asks IsNull
    // first.
    if (error != std::errc()) throw PostgresError("the database gave a number that is none");
    return value;
}

std::optional<int> PostgresResult::OptionalInt(int row, int column) const {
    if (IsNull(row, column)) return std::nullopt;
    return static_cast<int>(Integer(row, column));
}

std::string PostgresResult::Bytes(int row, int column) const {
    size_t size = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column)), &size);
    // The size comes from libpq because the bytes may contain zeros, and the buffer is libpq's
    // own, to be released with PQfreemem after the copy.
    if (bytes == nullptr) throw PostgresError("out of memory for a run's bytes");
    std::string text(reinterpret_cast<const char*>(bytes), size);
    PQfreemem(bytes);
    return text;
}

PostgresConnection::PostgresConnection(const std::string& uri) {
    // The URI's own settings, expanded from dbname, override the ones given before it.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* const values[] = {ConnectSeconds, "floeward-server", uri.c_str(), nullptr};
    connection_ = PQconnectdbParams(keywords, values, 1);
    if (connection_ == nullptr) throw PostgresError("out of memory for a database connection");
    if (PQstatus(connection_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish. The destructor
        // does not run when a constructor throws, so the connection must be closed here.
        const std::string why = PQerrorMessage(connection_);
        PQfinish(connection_);
        throw PostgresError("cannot connect to the database: " + OneLine(why));
    }
    PQsetNoticeProcessor(connection_, IgnoreNotice, nullptr);
}

PostgresResult PostgresConnection::Checked(PGresult* result) {
    // Owning the result before looking at it frees it on the throwing path as well. A null result
    // has the status of a fatal error, and its message is then found on the connection.
    PostgresResult held(result);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string why = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
        if (why.empty()) why = PQerrorMessage(connection_);
        throw PostgresError(OneLine(why));
    }
    return held;
}

PostgresResult PostgresConnection::Query(const char* sql, const PostgresValues& values) {
    const size_t count = values.values_.size();
    std::vector<const char*> texts(count);
    std::vector<int> lengths(count);
    for (size_t i = 0; i < count; ++i) {
        // These pointers reach into the caller's values, which must outlive the call. libpq
        // ignores the length of a text parameter and stops at its first zero byte, so raw bytes
        // need the binary flag.
        texts[i] = values.null_[i] ? nullptr : values.values_[i].data();
        lengths[i] = static_cast<int>(values.values_[i].size());
    }
    return Checked(PQexecParams(connection_, sql, static_cast<int>(count), nullptr, texts.data(), lengths.data(),
                                values.binary_.data(), 0));
}

// PQexec accepts several statements in one string, which PQexecParams refuses.
void PostgresConnection::Execute(const char* sql) { Checked(PQexec(connection_, sql)); }
