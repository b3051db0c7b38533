#include "server/store_ranking_cache.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A store whose ranking is one row naming how many times it has been read, so a kept page shows as an old count.
class CountingStore : public RunStore {
public:
    explicit CountingStore(int& reads) : reads_(reads) {}
    SubmittedRun Submit(const NewRun&) override { return {}; }
    std::optional<RunRecord> Find(int64_t) override { return std::nullopt; }
    std::optional<std::string> Bytes(int64_t) override { return std::nullopt; }
    RankingPage Ranking(int limit, int offset, int) override {
        RankingPage page;
        page.total = ++reads_;
        page.rows.push_back({offset + 1, limit, "ABC", {1, 2, 3}, 6, "2026-12-18T00:00:00Z"});
        return page;
    }
    // A stage's board names its stage.
    RankingPage StageRanking(int stage, int limit, int offset, int playVersion) override {
        RankingPage page = Ranking(limit, offset, playVersion);
        page.rows.at(0).name = "ST" + std::to_string(stage);
        return page;
    }
    std::optional<ClaimedRun> Claim(const std::string&, int64_t, int) override { return std::nullopt; }
    bool Finish(int64_t, const std::string&, const RunVerdict&) override { return true; }
    std::vector<int> EarlierBoards(int playVersion) override { return {playVersion - 1, ++reads_}; }
    std::optional<ClaimedRun> ClaimRecheck(const std::string&, int64_t, int, int) override { return std::nullopt; }
    bool FinishRecheck(int64_t, const std::string&, int, bool) override { return true; }
    bool Postpone(int64_t, const std::string&, int64_t) override { return true; }
    std::vector<RankedInput> RankedWithin(const StageTimeWindow&, int) override { return {}; }
    SenderLoad LoadOf(const std::string&, const std::string&, int64_t) override { return {}; }
    void MoveKey(const std::string&, const std::string&) override {}
    std::optional<std::string> NameHolder(const std::string&) override { return std::nullopt; }

private:
    int& reads_;
};

struct CachedStore {
    int reads = 0;
    std::chrono::steady_clock::time_point now{};
    RankingCacheStore store{std::make_unique<CountingStore>(reads), [this] { return now; }};
};

TEST(RankingCacheStore, APageIsKeptForItsLifeAndReadAgainAfter) {
    CachedStore cached;
    EXPECT_EQ(cached.store.Ranking(10, 0, 1).total, 1);
    cached.now += RankingCacheLife - 1ms;
    EXPECT_EQ(cached.store.Ranking(10, 0, 1).total, 1) << "kept";
    EXPECT_EQ(cached.store.Ranking(10, 10, 1).total, 2) << "another page is read";
    EXPECT_EQ(cached.store.Ranking(5, 0, 1).total, 3) << "so is another limit";
    EXPECT_EQ(cached.store.Ranking(10, 10, 1).rows.at(0).rank, 11);
    EXPECT_EQ(cached.store.Ranking(10, 0, 2).total, 4) << "so is another play version's board";
    EXPECT_EQ(cached.store.StageRanking(2, 10, 0, 1).rows.at(0).name, "ST2") << "and a stage's board";
    EXPECT_EQ(cached.store.StageRanking(2, 10, 0, 1).total, 5) << "kept beside the whole game's";
    EXPECT_EQ(cached.store.StageRanking(3, 10, 0, 1).total, 6);
    cached.now += 1ms;
    EXPECT_EQ(cached.store.Ranking(10, 0, 1).total, 7) << "its life is over";
    EXPECT_EQ(cached.reads, 7);
}

// While one request reads an old page again, the others are answered with it as it was, not sent to the store.
TEST(RankingCacheStore, AnOldPageIsReadAgainByOneRequestWhileTheOthersGetItAsItWas) {
    int reads = 0;
    std::chrono::steady_clock::time_point now{};
    RankingCacheStore* cache = nullptr;
    int answeredMeanwhile = -1;
    // The store's read, when it runs the second time, has another request come in.
    class ReentrantStore : public CountingStore {
    public:
        ReentrantStore(int& reads, std::function<void()> during) : CountingStore(reads), during_(std::move(during)) {}
        RankingPage Ranking(int limit, int offset, int playVersion) override {
            RankingPage page = CountingStore::Ranking(limit, offset, playVersion);
            if (page.total == 2) during_();
            return page;
        }

    private:
        std::function<void()> during_;
    };
    RankingCacheStore store(std::make_unique<ReentrantStore>(reads, [&] {
                                answeredMeanwhile = static_cast<int>(cache->Ranking(10, 0, 1).total);
                            }),
                            [&] { return now; });
    cache = &store;
    store.Ranking(10, 0, 1);
    now += RankingCacheLife;
    EXPECT_EQ(store.Ranking(10, 0, 1).total, 2);
    EXPECT_EQ(answeredMeanwhile, 1) << "the page as it was";
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(store.Ranking(10, 0, 1).total, 2) << "the page read again is kept";
}

TEST(RankingCacheStore, AVerdictOrARecheckRecordedHereForgetsEveryKeptPage) {
    CachedStore cached;
    cached.store.Ranking(10, 0, 1);
    cached.store.Ranking(10, 10, 1);
    EXPECT_TRUE(cached.store.Finish(1, "worker", RunVerdict{}));
    EXPECT_EQ(cached.store.Ranking(10, 0, 1).total, 3);
    EXPECT_EQ(cached.store.Ranking(10, 10, 1).total, 4);
    // So does a run moved from one board to another.
    EXPECT_TRUE(cached.store.FinishRecheck(1, "worker", 2, true));
    EXPECT_EQ(cached.store.Ranking(10, 0, 1).total, 5);
}

// Every read of the ranking names the earlier boards: they are kept as a page is, and forgotten with the pages.
TEST(RankingCacheStore, TheEarlierBoardsAreKeptAsAPageIs) {
    CachedStore cached;
    EXPECT_EQ(cached.store.EarlierBoards(3), (std::vector<int>{2, 1}));
    EXPECT_EQ(cached.store.EarlierBoards(3), (std::vector<int>{2, 1})) << "kept";
    EXPECT_EQ(cached.store.EarlierBoards(4), (std::vector<int>{3, 2})) << "another version is read";
    cached.now += RankingCacheLife;
    EXPECT_EQ(cached.store.EarlierBoards(4), (std::vector<int>{3, 3})) << "its life is over";
    EXPECT_TRUE(cached.store.FinishRecheck(1, "worker", 4, true));
    EXPECT_EQ(cached.store.EarlierBoards(4), (std::vector<int>{3, 4})) << "a run moved";
}

// A kept page's answer is made once and given as the same bytes; a page read again is written again.
TEST(RankingCacheStore, AKeptPagesAnswerIsMadeOnceForEachReadOfIt) {
    CachedStore cached;
    int made = 0;
    const RankingCacheStore::Encoder encode = [&made](const RankingPage& page) {
        ++made;
        return "total " + std::to_string(page.total);
    };
    const auto first = cached.store.RankingAnswer(10, 0, 2, WholeGameBoard, encode);
    EXPECT_EQ(*first, "total 1");
    EXPECT_EQ(cached.store.RankingAnswer(10, 0, 2, WholeGameBoard, encode), first) << "the very bytes kept";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(*cached.store.RankingAnswer(10, 10, 2, WholeGameBoard, encode), "total 2") << "another page has its own";
    EXPECT_EQ(*cached.store.RankingAnswer(10, 0, 2, 2, encode), "total 3") << "so has a stage's board";
    cached.now += RankingCacheLife;
    EXPECT_EQ(*cached.store.RankingAnswer(10, 0, 2, WholeGameBoard, encode), "total 4") << "its life is over";
    EXPECT_TRUE(cached.store.Finish(1, "worker", RunVerdict{}));
    EXPECT_EQ(*cached.store.RankingAnswer(10, 0, 2, WholeGameBoard, encode), "total 5") << "a verdict forgets it";
    EXPECT_EQ(made, 5);
    EXPECT_EQ(cached.reads, 5);
}

TEST(RankingCacheStore, AskingForManyPagesKeepsABoundedNumber) {
    CachedStore cached;
    for (int offset = 0; offset <= static_cast<int>(MostCachedRankingPages); ++offset) {
        cached.store.Ranking(1, offset, 1);
    }
    const int reads = cached.reads;
    // The first page was forgotten when the pages kept reached the bound; the last one asked for is kept.
    cached.store.Ranking(1, static_cast<int>(MostCachedRankingPages), 1);
    EXPECT_EQ(cached.reads, reads);
    cached.store.Ranking(1, 0, 1);
    EXPECT_EQ(cached.reads, reads + 1);
}

}  // namespace
