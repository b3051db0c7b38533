#pragma once
// floeward-server as a process of its own, as it runs in production: on the loopback address and a free port (the
// one its first line names), its runs checked by the built game, its log kept in a file, its scratch folders in
// the test's folder. And what a test asks of it through the API.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

// The databases these tests run against: each gives a --db value for a fresh database of its own, an SQLite file
// in a test's folder or a database in the test program's PostgreSQL cluster (tests/support/postgres_cluster.h).
enum class TestDatabase { Sqlite, Postgres };
std::string DatabaseUrl(TestDatabase database, const std::filesystem::path& folder);
// "Sqlite", "Postgres": a parameterised test's name for it (and what gtest prints for it).
std::string DatabaseName(TestDatabase database);
void PrintTo(TestDatabase database, std::ostream* out);

// A test run against each database; SetUp skips it, with one line, where its database cannot run.
class ServerDatabaseTest : public ::testing::TestWithParam<TestDatabase> {
protected:
    void SetUp() override;
};
#define INSTANTIATE_FOR_EACH_DATABASE(suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Databases, suite, ::testing::Values(TestDatabase::Sqlite, TestDatabase::Postgres), \
                             [](const auto& database) { return DatabaseName(database.param); })
// The SQLite file of a --db value, or "" for another database.
std::string SqlitePath(const std::string& databaseUrl);

struct ServerProcessSettings {
    std::string database;  // --db
    int workers = 2;
    int checkSeconds = 120;
    int claimMarginSeconds = 60;  // --claim-margin
    std::string game = FLOEWARD_PROGRAM;           // --game
    std::string gameData = FLOEWARD_SOURCE_DIR;    // --game-data
    std::string listen = "127.0.0.1:0";  // --listen, a free port on the loopback
    std::string addressHeader = "";      // --address-header, when not empty
    int postsPerMinute = 100000;
    // What one sender may ask of the workers: far more than a test sends, unless the test is of them.
    int pendingRuns = 100000;
    int checkBudget = 1000000;
    std::string publicUrl{};  // --public-url, when not empty
};

class ServerProcess {
public:
    // Starts the server in `folder` and waits until it listens; throws std::runtime_error (with its log) if it
    // does not.
    ServerProcess(const std::filesystem::path& folder, const ServerProcessSettings& settings);
    ~ServerProcess();  // SIGTERM, and waits for it
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    // What it has printed since it was started (its stdout and stderr).
    std::string Output() const;
    pid_t Pid() const { return pid_; }
    // The address it listens on, as a client connects to it ("127.0.0.1", "::1").
    const std::string& Host() const { return host_; }
    // A client of this server, patient enough for a busy machine.
    httplib::Client Client() const;
    // kill -9, and waits for it.
    void Kill();

private:
    void Wait();

    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path log_;
    size_t logStart_ = 0;
    std::string host_;
};

// A run as a player's game sends it: its answer's status (0 for none: the server is gone) and, for 202, its id.
struct SentRun {
    int status = 0;
    int64_t id = -1;
    std::string body;
};
// Every run is sent with one player's key unless another is given: 32 bytes as hex, as the game makes it.
extern const std::string TestPlayerKey;
SentRun SendRun(httplib::Client& client, const std::string& bytes, const std::string& name = "ABC",
                const std::string& key = TestPlayerKey);

// GET `path` as JSON; null when there is no answer or not JSON.
nlohmann::json GetJson(httplib::Client& client, const std::string& path);

// The run once it is no longer pending, or what it still is at `deadline`.
nlohmann::json WaitForVerdict(httplib::Client& client, int64_t id, std::chrono::steady_clock::time_point deadline);
