#pragma once
// The runs in PostgreSQL, for a ranking served by more than one machine: any number of servers share one
// database, and their workers take pending runs with SELECT ... FOR UPDATE SKIP LOCKED, so no two ever hold
// the same run. Through libpq, PostgreSQL's own C client: the store needs a handful of parameterised queries,
// which a thin holder of its handles (postgres_connection.h) gives without a second library between.
//
// Each thread's query gets a connection of its own from a small pool (one made when every other is busy), so
// readers and workers run side by side as PostgreSQL lets them instead of queuing behind one connection. A
// connection lost (the database restarted) is dropped with every idle one, and the query is tried once more on a
// new connection; when that fails too the call throws StoreUnavailable. Every query is safe to try twice.
//
// The schema is versioned as the SQLite store's is; servers starting together migrate one at a time, under an
// advisory lock.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

class PostgresConnection;

class PostgresRunStore : public RunStore {
public:
    // Connects to a libpq connection URI (postgresql://...) and brings the schema up to date; throws
    // std::runtime_error when it cannot.
    explicit PostgresRunStore(std::string uri);
    ~PostgresRunStore() override;
    PostgresRunStore(const PostgresRunStore&) = delete;
    PostgresRunStore& operator=(const PostgresRunStore&) = delete;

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
    void Migrate(PostgresConnection& connection);
    // A page of a board: `countSql` counts it and `rowsSql` reads its rows, both of play version $1, the rows
    // LIMIT $2 OFFSET $3.
    RankingPage ReadPage(const char* countSql, const char* rowsSql, int limit, int offset, int playVersion);
    // Runs `work` on a pooled connection, once more on a new one when the connection was lost.
    void WithConnection(const std::function<void(PostgresConnection&)>& work);
    std::unique_ptr<PostgresConnection> Take();
    void Give(std::unique_ptr<PostgresConnection> connection);

    const std::string uri_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
};
