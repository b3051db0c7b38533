#pragma once
// The ranking's pages kept for a moment in front of a store. The ranking is read far more often than it changes
// (every visit to the page, every game's World page) and each read sorts and counts in the database; kept pages
// answer without it. A page is kept for RankingCacheLife and forgotten as soon as this server records a verdict,
// so a run this server verifies shows at once; one verified by another server on the same database shows within
// about RankingCacheLife. When a page's life is over one request reads it again while the others are still
// answered with the page as it was: every request at once waiting for the database made the slowest ones wait
// longest (90 ms at the 99th percentile for 64 clients on PostgreSQL). A kept page also keeps its HTTP answer's
// bytes once made (RankingAnswer): reading a kept page builds nothing, where building and freeing its JSON took
// a third of the server's time.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
    RankingPage Ranking(int limit, int offset, int playVersion) override {
        return *Page(limit, offset, playVersion, WholeGameBoard);
    }
    RankingPage StageRanking(int stage, int limit, int offset, int playVersion) override {
        return *Page(limit, offset, playVersion, stage);
    }
    // The page of `board` (WholeGameBoard or a stage) as `encode` writes it (the same function for the same page
    // every time), made once for each read of the page.
    using Encoder = std::function<std::string(const RankingPage&)>;
    std::shared_ptr<const std::string> RankingAnswer(int limit, int offset, int playVersion, int board,
                                                     const Encoder& encode);
    // Kept as a page is: every read of the ranking names them.
    std::vector<int> EarlierBoards(int playVersion) override;
    std::optional<ClaimedRun> Claim(const std::string& worker, int64_t now, int claimSeconds) override {
        return store_->Claim(worker, now, claimSeconds);
    }
    bool Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) override;
    std::optional<ClaimedRun> ClaimRecheck(const std::string& worker, int64_t now, int claimSeconds,
                                           int playVersion) override {
        return store_->ClaimRecheck(worker, now, claimSeconds, playVersion);
    }
    // A run moved to another board changes both boards' pages, as a verdict does.
    bool FinishRecheck(int64_t id, const std::string& worker, int playVersion, bool reproduces) override;
    bool Postpone(int64_t id, const std::string& worker, int64_t retryAt) override {
        return store_->Postpone(id, worker, retryAt);
    }
    std::vector<RankedInput> RankedWithin(const StageTimeWindow& window, int limit) override {
        return store_->RankedWithin(window, limit);
    }
    SenderLoad LoadOf(const std::string& keyHash, const std::string& address, int64_t since) override {
        return store_->LoadOf(keyHash, address, since);
    }
    void MoveKey(const std::string& from, const std::string& to) override { store_->MoveKey(from, to); }
    std::optional<std::string> NameHolder(const std::string& name) override { return store_->NameHolder(name); }

private:
    // After a change of a board: no page read before it is kept.
    void ForgetPages();

    struct KeptPage {
        std::shared_ptr<const RankingPage> page;
        std::chrono::steady_clock::time_point read;
        bool beingRead = false;  // a request is reading it again
        std::shared_ptr<const std::string> answer;  // once made
    };

    // The kept page, or one just read (and kept if nothing changed meanwhile).
    std::shared_ptr<const RankingPage> Page(int limit, int offset, int playVersion, int board);
    // Whether a kept page is answered as it is at `asked`: within its life, or while it is being read again.
    static bool Answers(const KeptPage& kept, std::chrono::steady_clock::time_point asked) {
        return asked - kept.read < RankingCacheLife || kept.beingRead;
    }

    const std::unique_ptr<RunStore> store_;
    const Clock now_;
    std::shared_mutex mutex_;
    std::map<std::tuple<int, int, int, int>, KeptPage> pages_;  // by limit, offset, play version and board
    struct KeptBoards {
        int playVersion = 0;
        std::vector<int> earlier;
        std::chrono::steady_clock::time_point read;
    };
    std::optional<KeptBoards> boards_;
    uint64_t verdicts_ = 0;  // recorded by this server: a page read before one is not kept after it
};
