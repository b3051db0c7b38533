// floeward-server killed (kill -9) while a thousand runs are being sent: started again on the same database, it
// still holds every run it answered 202, each byte for byte as sent, and gives each its verdict; the database is
// sound and holds no run twice and no run half written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "replay/replay.h"
#include "server/postgres_connection.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

constexpr int RunCount = 1000;
constexpr int KilledAfter = 300;  // answers
constexpr int Senders = 8;

// A thousand runs, each the lost game with its first checkpoint changed: sound files, each its own, whose re-play
// differs at frame 10, so that their verification is quick.
std::vector<std::string> DistinctRuns() {
    Replay replay;
    if (!DecodeReplay(CommittedReplay("gameover"), replay).empty()) return {};
    const uint32_t first = replay.checkpoints.at(0);
    std::vector<std::string> runs;
    for (uint32_t run = 1; run <= RunCount; ++run) {
        replay.checkpoints[0] = first ^ run;
        runs.push_back(EncodeReplay(replay));
    }
    return runs;
}

// The runs not yet answered 202, sent by several clients at once; each answer's id kept. A client whose server is
// gone puts its run back and stops.
class Sending {
public:
    explicit Sending(const std::vector<std::string>& runs) : runs_(runs), ids_(runs.size(), -1) {
        for (size_t run = 0; run < runs.size(); ++run) unsent_.push_back(run);
    }

    void Send(const ServerProcess& server, const std::function<void(int answered)>& onAnswer) {
        std::vector<std::thread> senders;
        for (int sender = 0; sender < Senders; ++sender) {
            senders.emplace_back([&] {
                httplib::Client client = server.Client();
                while (const auto run = Next()) {
                    const SentRun sent = SendRun(client, runs_[*run]);
                    if (sent.status != 202) {
                        Return(*run);
                        // Only a server that is gone leaves a run unanswered; any other answer is a fault.
                        if (sent.status != 0) ADD_FAILURE() << "run " << *run << ": " << sent.status << " " << sent.body;
                        return;
                    }
                    onAnswer(Answered(*run, sent.id));
                }
            });
        }
        for (std::thread& sender : senders) sender.join();
    }

    std::vector<int64_t> Ids() const { return ids_; }
    size_t Unsent() {
        std::lock_guard lock(mutex_);
        return unsent_.size();
    }

private:
    std::optional<size_t> Next() {
        std::lock_guard lock(mutex_);
        if (unsent_.empty()) return std::nullopt;
        const size_t run = unsent_.back();
        unsent_.pop_back();
        return run;
    }
    void Return(size_t run) {
        std::lock_guard lock(mutex_);
        unsent_.push_back(run);
    }
    int Answered(size_t run, int64_t id) {
        std::lock_guard lock(mutex_);
        ids_[run] = id;
        return ++answered_;
    }

    const std::vector<std::string>& runs_;
    std::mutex mutex_;
    std::vector<size_t> unsent_;
    std::vector<int64_t> ids_;
    int answered_ = 0;
};

// PRAGMA integrity_check's answer and the runs the file holds.
std::pair<std::string, int64_t> InspectSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    std::pair<std::string, int64_t> found{"cannot open", -1};
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            found.first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        }
        sqlite3_finalize(check);
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM runs", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            found.second = sqlite3_column_int64(count, 0);
        }
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return found;
}

using ServerKilledTest = ServerDatabaseTest;

TEST_P(ServerKilledTest, EveryRunAnsweredIsKeptWholeAndJudgedAfterARestart) {
    const std::vector<std::string> runs = DistinctRuns();
    ASSERT_EQ(runs.size(), static_cast<size_t>(RunCount));
    TempFolder temp;
    // A run whose worker was killed is taken again when its claim expires, past the check's timeout and the claim's
    // margin: a short margin keeps that wait short; the check time is long enough, though, that no check is cut
    // off by the wall clock on a busy machine under the sanitizers (such a check is tried again later, which would
    // outlast the test).
    const ServerProcessSettings settings{DatabaseUrl(GetParam(), temp.Path()), 4, 20, 5};
    Sending sending(runs);
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    {
        ServerProcess server(temp.Path(), settings);
        std::atomic<bool> killed = false;
        sending.Send(server, [&](int answered) {
            if (answered >= KilledAfter && !killed.exchange(true)) server.Kill();
        });
        ASSERT_TRUE(killed);
    }
    EXPECT_GT(sending.Unsent(), 0u) << "the server was killed before every run was sent";
    const size_t unsentAtKill = sending.Unsent();

    ServerProcess server(temp.Path(), settings);
    sending.Send(server, [](int) {});
    EXPECT_EQ(sending.Unsent(), 0u);
    std::printf("every run sent in %.1f s\n", seconds());

    const std::vector<int64_t> ids = sending.Ids();
    httplib::Client client = server.Client();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(6);
    std::set<int64_t> distinct;
    for (size_t run = 0; run < runs.size(); ++run) {
        ASSERT_GT(ids[run], 0) << "run " << run << " was never answered 202";
        EXPECT_TRUE(distinct.insert(ids[run]).second) << "run " << run << " shares its id " << ids[run];
        const json verdict = WaitForVerdict(client, ids[run], deadline);
        ASSERT_TRUE(verdict.is_object()) << "run " << run << " (id " << ids[run] << ") is not in the database";
        EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
        const auto bytes = client.Get(("/runs/" + std::to_string(ids[run]) + ".flr").c_str());
        ASSERT_TRUE(bytes) << run;
        EXPECT_TRUE(bytes->body == runs[run]) << "run " << run << " was not kept as sent";
    }

    std::printf("killed with %zu of %d runs unanswered; every verdict in %.1f s\n", unsentAtKill, RunCount,
                seconds());

    if (const std::string path = SqlitePath(settings.database); !path.empty()) {
        const auto [integrity, stored] = InspectSqlite(path);
        EXPECT_EQ(integrity, "ok");
        EXPECT_EQ(stored, RunCount);
    } else {
        EXPECT_EQ(PostgresConnection(settings.database).Query("SELECT count(*) FROM runs").Integer(0, 0), RunCount);
    }
}

INSTANTIATE_FOR_EACH_DATABASE(ServerKilledTest);

}  // namespace
