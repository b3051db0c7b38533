// Two floeward-server processes on one PostgreSQL database, as two machines behind one address would run: each
// is sent half the runs, and between them every run is checked exactly once and none is lost, whichever server
// was sent it and whichever worker took it.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <vector>

#include "server/postgres_connection.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int RunCount = 40;

TEST(TwoServerProcesses, OnOneDatabaseTheyCheckEveryRunOnceAndLoseNone) {
    if (!TestPostgres().Running()) GTEST_SKIP() << TestPostgres().Error();
    TempFolder temp;
    const ServerProcessSettings settings{DatabaseUrl(TestDatabase::Postgres, temp.Path()), 2};
    TempFolder otherFolder;
    ServerProcess first(temp.Path(), settings);
    ServerProcess second(otherFolder.Path(), settings);
    httplib::Client clients[] = {first.Client(), second.Client()};

    // The lost game, each run its own bytes: short checks, so both servers' workers are busy at once.
    const std::vector<std::string> runs = RunsLike("gameover", RunCount);
    std::vector<int64_t> ids;
    for (size_t run = 0; run < runs.size(); ++run) {
        const SentRun sent = SendRun(clients[run % 2], runs[run]);
        ASSERT_EQ(sent.status, 202) << sent.body;
        ids.push_back(sent.id);
    }
    ASSERT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), runs.size());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (size_t run = 0; run < runs.size(); ++run) {
        // Asked of the server it was not sent to: both read the one database.
        const auto verdict = WaitForVerdict(clients[(run + 1) % 2], ids[run], deadline);
        ASSERT_TRUE(verdict.is_object()) << "run " << ids[run] << " is lost";
        EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
    }
    PostgresConnection database(settings.database);
    EXPECT_EQ(database.Query("SELECT count(*) FROM runs").Integer(0, 0), RunCount);
    EXPECT_EQ(database.Query("SELECT count(*) FROM runs WHERE claims <> 1").Integer(0, 0), 0)
        << "a run was taken by more than one worker";
}

}  // namespace
