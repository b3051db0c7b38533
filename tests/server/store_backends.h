#pragma once
// The two stores the server's tests run against, each a fresh, empty database of its own: an SQLite file in a
// temporary folder, or a database in the test program's PostgreSQL cluster (tests/support/postgres_cluster.h).
// A test fixture made over them runs every test on both; where PostgreSQL cannot start, its tests are skipped
// with the reason.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "server/postgres_connection.h"
#include "server/sqlite_statement.h"
#include "server/store_postgres.h"
#include "server/store_sqlite.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/temp_folder.h"

class SqliteBackend {
public:
    using Store = SqliteRunStore;
    static constexpr int LatestSchema = 9;

    std::string Unavailable() const { return ""; }
    const std::filesystem::path& Folder() const { return temp_.Path(); }
    // As floeward-server's --db names it.
    std::string Database() const { return "sqlite:" + path_; }
    std::unique_ptr<Store> Open() const { return std::make_unique<Store>(path_); }
    // SQL run on the database behind the stores' backs, as another program would.
    void Execute(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        SqliteExecute(db, sql.c_str());
        sqlite3_close(db);
    }
    // The first column of the first row a query without values gives, "" for none.
    std::string QueryText(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        std::string text;
        {
            SqliteStatement query(db, sql);
            if (query.Step()) text = query.Text(0);
        }
        sqlite3_close(db);
        return text;
    }

private:
    TempFolder temp_;
    std::string path_ = (temp_.Path() / "runs.sqlite").string();
};

class PostgresBackend {
public:
    using Store = PostgresRunStore;
    static constexpr int LatestSchema = 7;

    PostgresBackend() : uri_(TestPostgres().Running() ? TestPostgres().NewDatabase() : "") {}

    std::string Unavailable() const {
        return TestPostgres().Running() ? "" : "PostgreSQL tests skipped: " + TestPostgres().Error();
    }
    const std::filesystem::path& Folder() const { return temp_.Path(); }
    std::string Database() const { return uri_; }
    std::unique_ptr<Store> Open() const { return std::make_unique<Store>(uri_); }
    void Execute(const std::string& sql) const { PostgresConnection(uri_).Execute(sql.c_str()); }
    std::string QueryText(const std::string& sql) const {
        const PostgresResult result = PostgresConnection(uri_).Query(sql.c_str());
        return result.Rows() > 0 ? result.Text(0, 0) : "";
    }

private:
    TempFolder temp_;  // the working folder and the per-user ones, as every test has them
    std::string uri_;
};

using StoreBackends = ::testing::Types<SqliteBackend, PostgresBackend>;

struct StoreBackendNames {
    template <typename Backend>
    static std::string GetName(int) {
        return std::is_same_v<Backend, SqliteBackend> ? "Sqlite" : "Postgres";
    }
};

// A fixture over the backends: SetUp skips the test where its backend cannot run.
template <typename Backend>
class StoreBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = backend_.Unavailable(); !why.empty()) GTEST_SKIP() << why;
    }

    Backend backend_;
};
