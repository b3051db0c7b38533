#pragma once
// The runs in one SQLite file, in WAL mode so that readers never wait for the workers' writes. The schema is
// versioned: the table schema_version holds the last migration applied, and opening applies the newer ones in
// order. Every query is a prepared statement with its values bound.

#include <memory>
#include <mutex>
#include <string>

#include "server/sqlite_statement.h"
#include "server/store.h"

class SqliteRunStore : public RunStore {
public:
    // Opens (creating) the database at `path` and brings its schema up to date; throws SqliteError on failure.
    explicit SqliteRunStore(const std::string& path);
    ~SqliteRunStore() override;
    SqliteRunStore(const SqliteRunStore&) = delete;
    SqliteRunStore& operator=(const SqliteRunStore&) = delete;

    SubmittedRun Submit(const NewRun& run) override;
    std::optional<RunRecord> Find(int64_t id) override;
    std::optional<std::string> Bytes(int64_t id) override;
    RankingPage Ranking(int limit, int offset, int playVersion) override;
    std::vector<int> EarlierBoards(int playVersion) override;
    std::optional<ClaimedRun> Claim(const std::string& worker, int64_t now, int claimSeconds) override;
    bool Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) override;
    std::optional<ClaimedRun> ClaimRecheck(const std::string& worker, int64_t now, int claimSeconds,
                                           int playVersion) override;
    bool FinishRecheck(int64_t id, const std::string& worker, int playVersion, bool reproduces) override;
    bool Postpone(int64_t id, const std::string& worker, int64_t retryAt) override;
    NameClaim ClaimName(const std::string& name, const std::string& keyHash, const std::string& now) override;

    int SchemaVersion();

private:
    void Migrate();
    // Within Finish's transaction: of the ranked runs with `playDigest`, only the earliest sent stays ranked.
    void KeepFirstOfGame(int64_t id, const std::string& playDigest);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};
