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
    RankingPage StageRanking(int stage, int limit, int offset, int playVersion) override;
    std::vector<int> EarlierBoards(int playVersion) override;
    std::optional<ClaimedRun> Claim(const std::string& worker, int64_t now, int claimSeconds) override;
    bool Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) override;
    std::optional<ClaimedRun> ClaimRecheck(const std::string& worker, int64_t now, int claimSeconds,
                                           int playVersion) override;
    bool FinishRecheck(int64_t id, const std::string& worker, int playVersion, bool reproduces) override;
    bool Postpone(int64_t id, const std::string& worker, int64_t retryAt) override;
    std::vector<RankedInput> RankedWithin(const StageTimeWindow& window, int limit) override;
    SenderLoad LoadOf(const std::string& keyHash, const std::string& address, int64_t since) override;
    void MoveKey(const std::string& from, const std::string& to) override;
    std::optional<std::string> NameHolder(const std::string& name) override;

    int SchemaVersion();

private:
    void Migrate();
    // A page of a board: `countSql` counts it and `rowsSql` reads its rows, both of play version ?1, the rows
    // LIMIT ?2 OFFSET ?3.
    RankingPage ReadPage(const char* countSql, const char* rowsSql, int limit, int offset, int playVersion);
    // Within Finish's transaction: of the ranked runs with `playDigest` or among `nearCopies`, only the earliest
    // sent stays ranked; true when that is run `id`.
    bool KeepFirstOfGame(int64_t id, const std::string& playDigest, const std::vector<int64_t>& nearCopies);
    // Within Finish's transaction, for run `id` that stays ranked: its name goes to its key, unless another key
    // holds it, and then the run is kept unranked.
    void GiveName(int64_t id, const std::string& now);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};
