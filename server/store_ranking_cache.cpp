/*
 * Answers ranking reads from memory and goes to the wrapped store only when what it keeps is
 * missing or too old. Page looks under a shared lock, then an exclusive one, and reads the store
 * with neither held; RankingAnswer adds the encoded bytes beside the page they came from. Finish
 * and FinishRecheck empty what is kept and raise verdicts_, by which a read already under way
 * notices that its result may be out of date.
 */
#include "server/store_ranking_cache.h"

#include <mutex>

RankingCacheStore::RankingCacheStore(std::unique_ptr<RunStore> store, Clock now)
    : store_(std::move(store)), now_(std::move(now)) {}

std::shared_ptr<const RankingPage> RankingCacheStore::Page(int limit, int offset, int playVersion, int board) {
    const auto key = std::make_tuple(limit, offset, playVersion, board);
    const auto asked = now_();
    {
        std::shared_lock lock(mutex_);
        const auto kept = pages_.find(key);
        if (kept != pages_.end() && asked - kept->second.read < RankingCacheLife) return kept->second.page;
    }
    uint64_t verdictsBefore = 0;
    {
        std::unique_lock lock(mutex_);
        const auto kept = pages_.find(key);
        if (kept != pages_.end()) {
            // Asked again, because another request may have renewed or marked the page while this
            // one waited for the lock. When a kept page is too old, the first request to get here
            // sets the mark and goes on to the store; the others get the old page.
            if (Answers(kept->second, asked)) return kept->second.page;
            kept->second.beingRead = true;
        }
        verdictsBefore = verdicts_;
    }
    // Read outside the lock: other pages go on being answered meanwhile.
    std::shared_ptr<const RankingPage> page;
    try {
        page = std::make_shared<const RankingPage>(board == WholeGameBoard
                                                       ? store_->Ranking(limit, offset, playVersion)
                                                       : store_->StageRanking(board, limit, offset, playVersion));
    } catch (...) {
        std::unique_lock lock(mutex_);
        // Without this the old page would go on being answered with nobody reading it anew. The
        // entry may have been cleared meanwhile, so it is looked up again.
        if (const auto kept = pages_.find(key); kept != pages_.end()) kept->second.beingRead = false;
        throw;
    }
    std::unique_lock lock(mutex_);
    // A verdict recorded meanwhile may be missing from what was read: it is not kept.
    if (verdicts_ != verdictsBefore) return page;
    if (pages_.size() >= MostCachedRankingPages && pages_.find(key) == pages_.end()) pages_.clear();
    // Dated by `asked`, taken before the read began, so the time spent in the store counts towards
    // the page's life.
    pages_.insert_or_assign(key, KeptPage{page, asked, false, nullptr});
    return page;
}

std::shared_ptr<const std::string> RankingCacheStore::RankingAnswer(int limit, int offset, int playVersion, int board,
                                                                   const Encoder& encode) {
    const auto key = std::make_tuple(limit, offset, playVersion, board);
    {
        std::shared_lock lock(mutex_);
        const auto kept = pages_.find(key);
        if (kept != pages_.end() && kept->second.answer && Answers(kept->second, now_())) return kept->second.answer;
    }
    const std::shared_ptr<const RankingPage> page = Page(limit, offset, playVersion, board);
    auto answer = std::make_shared<const std::string>(encode(*page));
    std::unique_lock lock(mutex_);
    // Kept only beside the very page it was made from: not beside one read again meanwhile.
    if (const auto kept = pages_.find(key); kept != pages_.end() && kept->second.page == page) {
        kept->second.answer = answer;
    }
    return answer;
}

bool RankingCacheStore::Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) {
    const bool recorded = store_->Finish(id, worker, verdict);
    // Comes after the store has the verdict: done before, a page read in between could miss the
    // verdict and still be kept.
    ForgetPages();
    return recorded;
}

bool RankingCacheStore::FinishRecheck(int64_t id, const std::string& worker, int playVersion, bool reproduces) {
    const bool recorded = store_->FinishRecheck(id, worker, playVersion, reproduces);
    ForgetPages();
    return recorded;
}

std::vector<int> RankingCacheStore::EarlierBoards(int playVersion) {
    const auto asked = now_();
    uint64_t verdictsBefore = 0;
    {
        std::shared_lock lock(mutex_);
        if (boards_ && boards_->playVersion == playVersion && asked - boards_->read < RankingCacheLife) {
            return boards_->earlier;
        }
        verdictsBefore = verdicts_;
    }
    std::vector<int> earlier = store_->EarlierBoards(playVersion);
    std::unique_lock lock(mutex_);
    if (verdicts_ == verdictsBefore) boards_ = KeptBoards{playVersion, earlier, asked};
    return earlier;
}

void RankingCacheStore::ForgetPages() {
    std::unique_lock lock(mutex_);
    ++verdicts_;
    pages_.clear();
    boards_.reset();
}
