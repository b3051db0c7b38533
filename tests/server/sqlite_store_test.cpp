#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/store_sqlite.h"
#include "tests/support/temp_folder.h"

namespace {

NewRun MakeRun(const std::string& digest, const std::string& submitted = "2026-12-17T10:00:00Z") {
    return {digest, "bytes of " + digest, "ABC", submitted};
}

RunVerdict WholeGame(int stage1, int stage2, int stage3) {
    RunVerdict verdict;
    verdict.status = RunStatus::Verified;
    verdict.stageFrames = {stage1, stage2, stage3};
    verdict.totalFrames = stage1 + stage2 + stage3;
    verdict.verified = "2026-12-17T11:00:00Z";
    return verdict;
}

// Sends a run and records `verdict` on it through a worker's claim, as the workers do.
int64_t SubmitAndFinish(RunStore& store, const NewRun& run, const RunVerdict& verdict) {
    const int64_t id = store.Submit(run).id;
    const auto claimed = store.Claim("worker", 1000, 60);
    EXPECT_TRUE(claimed && claimed->id == id);
    EXPECT_TRUE(store.Finish(id, "worker", verdict));
    return id;
}

TEST(SqliteRunStore, OpensInWalModeAtTheLatestSchemaAndOpensAgainUnchanged) {
    TempFolder temp;
    const std::string path = (temp.Path() / "runs.sqlite").string();
    int64_t id = 0;
    {
        SqliteRunStore store(path);
        EXPECT_EQ(store.SchemaVersion(), 2);
        id = store.Submit(MakeRun("d1")).id;
    }
    SqliteRunStore again(path);
    EXPECT_EQ(again.SchemaVersion(), 2);
    EXPECT_TRUE(again.Find(id).has_value());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST(SqliteRunStore, RefusesADatabaseOfANewerSchema) {
    TempFolder temp;
    const std::string path = (temp.Path() / "runs.sqlite").string();
    { SqliteRunStore store(path); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_version VALUES (99)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_THROW(SqliteRunStore{path}, SqliteError);
}

TEST(SqliteRunStore, TheSameBytesFindTheFirstRunAndTextIsStoredAsGiven) {
    TempFolder temp;
    SqliteRunStore store((temp.Path() / "runs.sqlite").string());
    // A value that would end a quoted string in SQL is only ever a bound value.
    const NewRun hostile{"d'); DROP TABLE runs; --", std::string("\0\x01\xff", 3), "A'B", "now"};
    const SubmittedRun first = store.Submit(hostile);
    const SubmittedRun second = store.Submit(hostile);
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(second.status, RunStatus::Pending);
    EXPECT_NE(store.Submit(MakeRun("other")).id, first.id);
    EXPECT_EQ(store.Bytes(first.id), hostile.bytes);
    const auto run = store.Find(first.id);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->name, "A'B");
    EXPECT_EQ(run->status, RunStatus::Pending);
    EXPECT_FALSE(run->totalFrames || run->verified);
    EXPECT_FALSE(store.Find(first.id + 100));
    EXPECT_FALSE(store.Bytes(first.id + 100));
}

TEST(SqliteRunStore, AClaimIsExclusiveUntilItExpiresAndALostClaimCannotFinish) {
    TempFolder temp;
    const std::string path = (temp.Path() / "runs.sqlite").string();
    SqliteRunStore store(path);
    // A second connection stands for a second server on the same database.
    SqliteRunStore otherServer(path);
    const int64_t first = store.Submit(MakeRun("d1")).id;
    const int64_t second = store.Submit(MakeRun("d2")).id;

    const auto a = store.Claim("a", 1000, 60);
    const auto b = otherServer.Claim("b", 1000, 60);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, first);
    EXPECT_EQ(b->id, second);
    EXPECT_EQ(a->bytes, "bytes of d1");
    EXPECT_FALSE(store.Claim("c", 1059, 60)) << "both runs are held";

    // Worker a died: at its claim's expiry c takes the run, and a's late verdict is refused.
    const auto c = otherServer.Claim("c", 1060, 60);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, first);
    EXPECT_FALSE(store.Finish(first, "a", WholeGame(1, 2, 3)));
    EXPECT_TRUE(otherServer.Finish(first, "c", WholeGame(1, 2, 3)));
    EXPECT_FALSE(store.Finish(first, "c", WholeGame(1, 2, 3))) << "a finished run is not finished again";

    const auto run = store.Find(first);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, RunStatus::Verified);
    EXPECT_EQ(run->totalFrames, 6);
    EXPECT_EQ(run->stageFrames[2], 3);
    EXPECT_EQ(run->verified, "2026-12-17T11:00:00Z");
    RunVerdict rejected;
    rejected.reason = "verification failed";
    EXPECT_TRUE(otherServer.Finish(second, "b", rejected));
    EXPECT_FALSE(store.Claim("d", 5000, 60)) << "a finished run is never taken again";
}

TEST(SqliteRunStore, TheRankingHoldsVerifiedWholeGamesFastestFirstEarlierFirstOnTies) {
    TempFolder temp;
    SqliteRunStore store((temp.Path() / "runs.sqlite").string());
    const int64_t slow = SubmitAndFinish(store, MakeRun("slow", "2026-12-17T10:00:00Z"), WholeGame(300, 300, 300));
    const int64_t tieLate = SubmitAndFinish(store, MakeRun("late", "2026-12-17T10:00:09Z"), WholeGame(100, 100, 100));
    const int64_t tieEarly = SubmitAndFinish(store, MakeRun("early", "2026-12-17T10:00:01Z"), WholeGame(50, 100, 150));
    RunVerdict partial = WholeGame(10, 10, 10);
    partial.totalFrames.reset();
    partial.reason = "not a whole game";
    SubmitAndFinish(store, MakeRun("partial"), partial);
    RunVerdict rejected;
    rejected.reason = "does not reproduce";
    SubmitAndFinish(store, MakeRun("rejected"), rejected);
    store.Submit(MakeRun("pending"));

    const RankingPage all = store.Ranking(10, 0);
    EXPECT_EQ(all.total, 3);
    ASSERT_EQ(all.rows.size(), 3u);
    EXPECT_EQ(all.rows[0].id, tieEarly);
    EXPECT_EQ(all.rows[1].id, tieLate);
    EXPECT_EQ(all.rows[2].id, slow);
    EXPECT_EQ(all.rows[0].stageFrames, (std::array<int, 3>{50, 100, 150}));
    EXPECT_EQ(all.rows[2].totalFrames, 900);
    EXPECT_EQ(all.rows[1].submitted, "2026-12-17T10:00:09Z");

    const RankingPage second = store.Ranking(1, 1);
    EXPECT_EQ(second.total, 3);
    ASSERT_EQ(second.rows.size(), 1u);
    EXPECT_EQ(second.rows[0].id, tieLate);
    EXPECT_EQ(second.rows[0].rank, 2);
    EXPECT_TRUE(store.Ranking(10, 3).rows.empty());
}

}  // namespace
