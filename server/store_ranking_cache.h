#pragma once
// The ranking's pages kept for a moment in front of a store. The ranking is read far more often than it changes
// (every visit to the page, every game's World page) and each read sorts and counts in the database; kept pages
// answer without it. A page is kept for RankingCacheLife and forgotten as soon as this server records a verdict,
// so a run this server verifies shows at once; one verified by another server on the same database shows within
// about RankingCacheLife. When a page's life is over one request reads it again while the others are still
// answered with the page as it was: every request at once waiting for the database made the slowest ones wait
// longest (90 ms at the 99th percentile for 64 clients on PostgreSQL).

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <utility>

#include "server/store.h"

constexpr auto RankingCacheLife = std::chrono::seconds(1);
// Pages kept at most: any limit and offset may be asked for, and memory stays bounded whatever is asked.
constexpr size_t MostCachedRankingPages = 256;

class RankingCacheStore : public RunStore {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit RankingCacheStore(std::unique_ptr<RunStore> store, Clock now = std::chrono::steady_clock::now);

    SubmittedRun Submit(const NewRun& run) override { return store_->Submit(run); }
    std::optional<RunRecord> Find(int64_t id) override { return store_->Find(id); }
    std::optional<std::string> Bytes(int64_t id) override { return store_->Bytes(id); }
    RankingPage Ranking(int limit, int offset) override;
    std::optional<ClaimedRun> Claim(const std::string& worker, int64_t now, int claimSeconds) override {
        return store_->Claim(worker, now, claimSeconds);
    }
    bool Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) override;
    std::vector<RankedInput> RankedWithin(const StageTimeWindow& window, int limit) override {
        return store_->RankedWithin(window, limit);
    }
    SenderLoad LoadOf(const std::string& keyHash, const std::string& address, int64_t since) override {
        return store_->LoadOf(keyHash, address, since);
    }
    void MoveKey(const std::string& from, const std::string& to) override { store_->MoveKey(from, to); }
    std::optional<std::string> NameHolder(const std::string& name) override { return store_->NameHolder(name); }

private:
    struct KeptPage {
        RankingPage page;
        std::chrono::steady_clock::time_point read;
        bool beingRead = false;  // a request is reading it again
    };

    const std::unique_ptr<RunStore> store_;
    const Clock now_;
    std::shared_mutex mutex_;
    std::map<std::pair<int, int>, KeptPage> pages_;  // by limit and offset
    uint64_t verdicts_ = 0;  // recorded by this server: a page read before one is not kept after it
};
