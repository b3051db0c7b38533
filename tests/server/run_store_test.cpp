// The runs' store, the same tests on SQLite and on PostgreSQL; the few that concern one of them alone follow.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "tests/server/store_backends.h"

namespace {

// The digest also shapes the bytes, so a test can tell whose bytes it got back: "d1" carries
// "bytes of d1". Fields past the four given here keep their defaults. Tests that need a play
// version, a key hash or an address set them on the result, and a run left as made here is ranked
// on the board of version 1.
NewRun MakeRun(const std::string& digest, const std::string& submitted = "2026-12-17T10:00:00Z") {
    return {digest, "bytes of " + digest, "ABC", submitted};
}

// A set total is what makes a verified run a whole game: WholeGame(50, 100, 150) totals 300. Tests
// of partial games reset the total afterwards and keep the stage times. The play digest is left
// unset, so tests about copies fill it in.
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
    // Claim picks the run itself, so this works only while the new run is the next one to be
    // claimed. A caller that leaves another claimable run waiting would get that one and fail the
    // id check.
    const int64_t id = store.Submit(run).id;
    const auto claimed = store.Claim("worker", 1000, 60);
    EXPECT_TRUE(claimed && claimed->id == id);
    EXPECT_TRUE(store.Finish(id, "worker", verdict));
    return id;
}

// The alias gives this suite a name of its own while it uses the shared fixture for a backend.
template <typename Backend>
using RunStoreTest = StoreBackendTest<Backend>;
TYPED_TEST_SUITE(RunStoreTest, StoreBackends, StoreBackendNames);

TYPED_TEST(RunStoreTest, OpensAtTheLatestSchemaAndOpensAgainUnchanged) {
    // Declared outside the block because the first store is dropped at its end, and the second
    // opening must find the run by this id.
    int64_t id = 0;
    {
        // The fixture is a template here, so its members are reached through this->; the bare name
        // would not be looked up in the dependent base.
        const auto store = this->backend_.Open();
        EXPECT_EQ(store->SchemaVersion(), TypeParam::LatestSchema);
        id = store->Submit(MakeRun("d1")).id;
    }
    const auto again = this->backend_.Open();
    // Opening a database already at the latest schema must neither raise the version again nor
    // lose the run.
    EXPECT_EQ(again->SchemaVersion(), TypeParam::LatestSchema);
    EXPECT_TRUE(again->Find(id).has_value());
}

TYPED_TEST(RunStoreTest, RefusesADatabaseOfANewerSchema) {
    // The first opening creates the schema_version table that the next statement writes to.
    this->backend_.Open();
    // The row is added to what the opening wrote and replaces nothing, so the refusal has to
    // notice the higher number wherever it stands.
    this->backend_.Execute("INSERT INTO schema_version VALUES (99)");
    EXPECT_THROW(this->backend_.Open(), std::runtime_error);
}

TYPED_TEST(RunStoreTest, TheSameBytesFindTheFirstRunAndTextIsStoredAsGiven) {
    const auto store = this->backend_.Open();
    // A value that would end a quoted string in SQL is only ever a bound value; the bytes are every byte there is.
    std::string everyByte;
    // The counter is an int because an eight-bit one would wrap before reaching 256 and the loop
    // would never end. Byte 0 comes first, so bytes cut at a terminator would come back empty.
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    const NewRun hostile{"d'); DROP TABLE runs; --", everyByte, "A'B", "now"};
    const SubmittedRun first = store->Submit(hostile);
    // Sending the same run again is no error: it answers with the first run's id and its present
    // status.
    const SubmittedRun second = store->Submit(hostile);
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(second.status, RunStatus::Pending);
    // A different digest gets a run of its own. That this insert works at all also shows the table
    // outlived the quoted text sent before it.
    EXPECT_NE(store->Submit(MakeRun("other")).id, first.id);
    EXPECT_EQ(store->Bytes(first.id), hostile.bytes);
    const auto run = store->Find(first.id);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->name, "A'B");
    EXPECT_EQ(run->status, RunStatus::Pending);
    EXPECT_EQ(run->claims, 0);
    EXPECT_FALSE(run->totalFrames || run->verified);
    // Two runs exist, so this id belongs to none. An unknown id gives an empty optional from both
    // Find and Bytes, not an exception.
    EXPECT_FALSE(store->Find(first.id + 100));
    EXPECT_FALSE(store->Bytes(first.id + 100));
}

TYPED_TEST(RunStoreTest, AClaimIsExclusiveUntilItExpiresAndALostClaimCannotFinish) {
    const auto store = this->backend_.Open();
    // A second store stands for a second server on the same database.
    const auto otherServer = this->backend_.Open();
    const int64_t first = store->Submit(MakeRun("d1")).id;
    const int64_t second = store->Submit(MakeRun("d2")).id;

    // The caller passes the time, so expiry is tested without waiting: a claim at 1000 for 60 runs
    // out at 1060.
    const auto a = store->Claim("a", 1000, 60);
    const auto b = otherServer->Claim("b", 1000, 60);
    // Asserted because the lines below dereference both claims.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, first);
    EXPECT_EQ(b->id, second);
    EXPECT_EQ(a->bytes, "bytes of d1");
    // 1059 is the last moment both claims hold. At 1060 they are free, so the expiry itself
    // already counts as expired.
    EXPECT_FALSE(store->Claim("c", 1059, 60)) << "both runs are held";

    // Worker a died: at its claim's expiry c takes the run, and a's late verdict is refused.
    const auto c = otherServer->Claim("c", 1060, 60);
    ASSERT_TRUE(c);
    // Both claims ran out at 1060, and the run sent first is the one handed out.
    EXPECT_EQ(c->id, first);
    // Finish compares the worker's name with the present holder. Without that, a slow worker could
    // overwrite the verdict of the one that took over.
    EXPECT_FALSE(store->Finish(first, "a", WholeGame(1, 2, 3)));
    EXPECT_TRUE(otherServer->Finish(first, "c", WholeGame(1, 2, 3)));
    EXPECT_FALSE(store->Finish(first, "c", WholeGame(1, 2, 3))) << "a finished run is not finished again";

    const auto run = store->Find(first);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, RunStatus::Verified);
    EXPECT_EQ(run->totalFrames, 6);
    EXPECT_EQ(run->stageFrames[2], 3);
    EXPECT_EQ(run->verified, "2026-12-17T11:00:00Z");
    // Claims are counted when a run is handed out: once to a, once to c. The refused verdicts add
    // nothing.
    EXPECT_EQ(run->claims, 2);
    // A verdict with just a reason set is a rejection, as the status checked below shows.
    RunVerdict rejected;
    rejected.reason = "verification failed";
    // Worker b's claim also ran out at 1060, but nobody took the run over. Finish is given no
    // time, so an expired claim still counts until another worker holds the run.
    EXPECT_TRUE(otherServer->Finish(second, "b", rejected));
    EXPECT_EQ(store->Find(second)->status, RunStatus::Rejected);
    // 5000 is far past the expiry of both claims, so it is the finished state that keeps the runs
    // back and not a claim.
    EXPECT_FALSE(store->Claim("d", 5000, 60)) << "a finished run is never taken again";
}

TYPED_TEST(RunStoreTest, WorkersOfTwoServersClaimingAtOnceTakeEachRunOnce) {
    const auto store = this->backend_.Open();
    const auto otherServer = this->backend_.Open();
    constexpr int runs = 60;
    for (int i = 0; i < runs; ++i) store->Submit(MakeRun("d" + std::to_string(i)));
    std::mutex mutex;
    std::map<int64_t, int> taken;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 6; ++worker) {
        // Odd workers use the second store and even ones the first, three on each, so claims
        // collide both within a store and between the two.
        RunStore& server = worker % 2 ? *otherServer : *store;
        // The worker number is copied because the loop changes it while the thread starts. The
        // store is captured by reference and outlives the threads, which are joined below.
        workers.emplace_back([&, worker] {
            const std::string name = "w" + std::to_string(worker);
            // The time stands still at 1000 and claims last until 1600, so none expires during the
            // test. An empty claim therefore ends the loop with nothing left to take over.
            while (const auto run = server.Claim(name, 1000, 600)) {
                EXPECT_TRUE(server.Finish(run->id, name, WholeGame(1, 1, 1)));
                // The lock guards the map alone and is taken after the store calls. Held around
                // them, it would make the workers queue here instead of racing in the database.
                std::lock_guard lock(mutex);
                ++taken[run->id];
            }
        });
    }
    // Joined before the map is read, since the reads below take no lock.
    for (std::thread& worker : workers) worker.join();
    // Sixty entries show that no run was missed; the counts of one below show that none was taken
    // twice.
    EXPECT_EQ(taken.size(), static_cast<size_t>(runs));
    for (const auto& [id, times] : taken) {
        EXPECT_EQ(times, 1) << "run " << id;
        // The database's own count must agree with what the threads saw.
        EXPECT_EQ(store->Find(id)->claims, 1) << "run " << id;
    }
}

TYPED_TEST(RunStoreTest, TheRankingHoldsVerifiedWholeGamesFastestFirstEarlierFirstOnTies) {
    const auto owned = this->backend_.Open();
    RunStore& store = *owned;
    const int64_t slow = SubmitAndFinish(store, MakeRun("slow", "2026-12-17T10:00:00Z"), WholeGame(300, 300, 300));
    const int64_t tieLate = SubmitAndFinish(store, MakeRun("late", "2026-12-17T10:00:09Z"), WholeGame(100, 100, 100));
    // 50 + 100 + 150 is 300, the same total as the late run's. This one is stored after it but was
    // submitted eight seconds earlier, so the tie has to be settled by the submitted time and not
    // by the id.
    const int64_t tieEarly = SubmitAndFinish(store, MakeRun("early", "2026-12-17T10:00:01Z"), WholeGame(50, 100, 150));
    RunVerdict partial = WholeGame(10, 10, 10);
    // The run stays verified and keeps its stage times; the absent total is what keeps it off the
    // board.
    partial.totalFrames.reset();
    partial.reason = "not a whole game";
    SubmitAndFinish(store, MakeRun("partial"), partial);
    RunVerdict rejected;
    rejected.reason = "does not reproduce";
    SubmitAndFinish(store, MakeRun("rejected"), rejected);
    // Sent last and left pending. Sent earlier, it would be what SubmitAndFinish claims in place
    // of its own run.
    store.Submit(MakeRun("pending"));

    // The arguments are the page's size, the rows to skip and the play version.
    const RankingPage all = store.Ranking(10, 0, 1);
    EXPECT_EQ(all.total, 3);
    ASSERT_EQ(all.rows.size(), 3u);
    EXPECT_EQ(all.rows[0].id, tieEarly);
    EXPECT_EQ(all.rows[1].id, tieLate);
    EXPECT_EQ(all.rows[2].id, slow);
    EXPECT_EQ(all.rows[0].stageFrames, (std::array<int, 3>{50, 100, 150}));
    EXPECT_EQ(all.rows[2].totalFrames, 900);
    EXPECT_EQ(all.rows[1].submitted, "2026-12-17T10:00:09Z");

    const RankingPage second = store.Ranking(1, 1, 1);
    // The total counts the whole board and not the page.
    EXPECT_EQ(second.total, 3);
    ASSERT_EQ(second.rows.size(), 1u);
    EXPECT_EQ(second.rows[0].id, tieLate);
    // Ranks count from the top of the board: one row skipped makes the first row of this page
    // number 2.
    EXPECT_EQ(second.rows[0].rank, 2);
    // Skipping as many rows as there are gives an empty page, not an error.
    EXPECT_TRUE(store.Ranking(10, 3, 1).rows.empty());
}

TYPED_TEST(RunStoreTest, OfCopiesOfOneGameTheFirstSentIsRankedWhicheverIsCheckedFirst) {
    const auto store = this->backend_.Open();
    const auto otherServer = this->backend_.Open();
    RunVerdict game = WholeGame(100, 200, 300);
    game.playDigest = "one game";
    // The same times as the first game under another digest: equal times alone do not make two
    // runs one game.
    RunVerdict other = WholeGame(100, 200, 300);
    other.playDigest = "another game";
    // Shares the game's digest but has no total, to show that a partial run neither takes the
    // game's place nor has its reason replaced.
    RunVerdict partOfTheGame = WholeGame(100, 200, 300);
    partOfTheGame.totalFrames.reset();
    partOfTheGame.reason = "not a whole game";
    partOfTheGame.playDigest = game.playDigest;

    std::vector<int64_t> ids;
    for (const char* digest : {"first", "copy", "another", "late copy", "part"}) {
        ids.push_back(store->Submit(MakeRun(digest)).id);
        // Claimed straight after it is sent, while it is the one run not yet held, so each run
        // belongs to the worker named like its digest. The verdicts can then come in any order.
        ASSERT_TRUE(store->Claim(digest, 1000, 60));
    }
    const int64_t first = ids[0], copy = ids[1], another = ids[2], lateCopy = ids[3], part = ids[4];
    // Two workers race: the copy sent second is checked first and ranked for now.
    EXPECT_TRUE(otherServer->Finish(copy, "copy", game));
    EXPECT_TRUE(store->Finish(another, "another", other));
    EXPECT_TRUE(store->Finish(part, "part", partOfTheGame));
    // The copy and the other game. The partial run shares the copy's digest but is not ranked.
    EXPECT_EQ(store->Ranking(10, 0, 1).total, 2);
    // This run was sent before the ranked copy, so recording it must also take the copy off the
    // board.
    EXPECT_TRUE(store->Finish(first, "first", game));
    EXPECT_TRUE(otherServer->Finish(lateCopy, "late copy", game));

    const RankingPage page = store->Ranking(10, 0, 1);
    EXPECT_EQ(page.total, 2);
    ASSERT_EQ(page.rows.size(), 2u);
    // Both ranked games total 600 frames and carry the same submitted time, so the one stored
    // first leads.
    EXPECT_EQ(page.rows[0].id, first);
    EXPECT_EQ(page.rows[1].id, another);
    // The copy that was ranked for a while and the one that never was must end alike: still
    // verified, without a total, and naming the first run in the reason.
    for (const int64_t id : {copy, lateCopy}) {
        const auto run = store->Find(id);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->status, RunStatus::Verified) << id;
        EXPECT_EQ(run->reason, SameGameReason(first)) << id;
        EXPECT_FALSE(run->totalFrames) << id;
        EXPECT_EQ(run->stageFrames[2], 300) << "the times the re-play proved stay";
    }
    EXPECT_EQ(store->Find(part)->reason, "not a whole game");
    EXPECT_EQ(store->Find(first)->reason, "");
    // The first, the copy, the late copy and the part keep the shared digest, ranked or not.
    EXPECT_EQ(this->backend_.QueryText("SELECT count(*) FROM runs WHERE play_digest = 'one game'"), "4");
}

// Each play version's ranked runs make a board of its own. A newer version's re-check takes only the older boards'
// ranked runs, each once: one that reproduces moves with its counts, one that does not stays and is not taken again.
TYPED_TEST(RunStoreTest, EachPlayVersionHasItsBoardAndANewerOneRechecksTheOlderBoardsOnce) {
    const auto store = this->backend_.Open();
    NewRun first = MakeRun("v1 a", "2026-12-17T09:00:00Z");
    NewRun second = MakeRun("v1 b", "2026-12-17T09:30:00Z");
    NewRun current = MakeRun("v3");
    // The other runs of this test keep version 1, so version 2 has no runs and must not be listed
    // among the earlier boards below.
    current.playVersion = 3;
    const int64_t stays = SubmitAndFinish(*store, first, WholeGame(100, 100, 100));
    const int64_t moves = SubmitAndFinish(*store, second, WholeGame(90, 90, 90));
    const int64_t ranked = SubmitAndFinish(*store, current, WholeGame(200, 200, 200));
    RunVerdict rejected;
    rejected.reason = "does not reproduce";
    SubmitAndFinish(*store, MakeRun("v1 rejected"), rejected);
    EXPECT_EQ(store->Find(ranked)->playVersion, 3);
    EXPECT_EQ(store->Ranking(10, 0, 1).total, 2);
    EXPECT_EQ(store->Ranking(10, 0, 3).rows.at(0).id, ranked);
    // Versions are listed when they have ranked runs and lie below the one asked about: 3 itself
    // is left out.
    EXPECT_EQ(store->EarlierBoards(3), std::vector<int>{1});
    EXPECT_TRUE(store->EarlierBoards(1).empty());

    const auto taken = store->ClaimRecheck("worker", 1000, 60, 3);
    ASSERT_TRUE(taken);
    // This run totals 300 frames and the other 270, so re-checks follow the order of sending and
    // not the ranking.
    EXPECT_EQ(taken->id, stays);
    EXPECT_EQ(store->ClaimRecheck("other", 1000, 60, 3)->id, moves) << "the first is held";
    EXPECT_FALSE(store->FinishRecheck(stays, "other", 3, true)) << "not the holder's";
    // False records that the run did not reproduce. It stays on board 1, and version 3 is done
    // with it.
    EXPECT_TRUE(store->FinishRecheck(stays, "worker", 3, false));
    EXPECT_TRUE(store->FinishRecheck(moves, "other", 3, true));
    // 2000 is past the claims' expiry at 1060, so what holds the runs back is the recorded
    // outcome.
    EXPECT_FALSE(store->ClaimRecheck("worker", 2000, 60, 3)) << "each is re-checked once by version 3";

    const RankingPage board3 = store->Ranking(10, 0, 3);
    // The moved run joins the one sent under version 3, and its 270 frames put it ahead of that
    // one's 600.
    EXPECT_EQ(board3.total, 2);
    ASSERT_EQ(board3.rows.size(), 2u);
    EXPECT_EQ(board3.rows[0].id, moves);
    EXPECT_EQ(board3.rows[0].submitted, "2026-12-17T09:30:00Z");
    const RankingPage board1 = store->Ranking(10, 0, 1);
    EXPECT_EQ(board1.total, 1);
    // With at(), an empty board fails the test with an exception instead of reading past the end.
    EXPECT_EQ(board1.rows.at(0).id, stays);
    // A yet newer game re-checks what stayed.
    EXPECT_EQ(store->ClaimRecheck("worker", 2000, 60, 4)->id, stays);
}

TYPED_TEST(RunStoreTest, RankedRunsNearInTimeAreFoundAndANearCopyIsOneGameWithTheRunItCopies) {
    const auto store = this->backend_.Open();
    RunVerdict game = WholeGame(1000, 2000, 3000);
    game.playDigest = "the game";
    game.clearFrames = {1500, 4000, 8000};
    const int64_t first = SubmitAndFinish(*store, MakeRun("first"), game);
    RunVerdict slower = WholeGame(1000, 2000, 3100);
    slower.playDigest = "a slower game";
    slower.clearFrames = {1500, 4000, 8100};
    const int64_t other = SubmitAndFinish(*store, MakeRun("other"), slower);
    // Its second stage took 2600 frames, beyond the 2010 the window allows, so it is missing from
    // the results although its other stages fit.
    SubmitAndFinish(*store, MakeRun("far"), WholeGame(1000, 2600, 3000));
    // Verified before the clears were kept.
    const int64_t old = SubmitAndFinish(*store, MakeRun("old"), WholeGame(1005, 2005, 3105));

    // Every stage must lie between its least and most. The total filters nothing out here but sets
    // the order: 6100, 6115 and 6000 lie 0, 15 and 100 frames from it.
    StageTimeWindow window;
    window.least = {990, 1990, 2990};
    window.most = {1010, 2010, 3110};
    window.total = 6100;
    const std::vector<RankedInput> near = store->RankedWithin(window, 10);
    ASSERT_EQ(near.size(), 3u);
    EXPECT_EQ(near[0].id, other) << "the nearest total first";
    EXPECT_EQ(near[1].id, old);
    // A run without clear frames is still returned, with an empty list, so callers must be ready
    // for that.
    EXPECT_TRUE(near[1].clearFrames.empty());
    EXPECT_EQ(near[2].id, first);
    EXPECT_EQ(near[2].bytes, "bytes of first");
    EXPECT_EQ(near[2].clearFrames, game.clearFrames);
    // The second argument caps the number of runs returned.
    EXPECT_EQ(store->RankedWithin(window, 1).size(), 1u);

    // A near copy has a play digest of its own: it is one game with the runs it copies all the same.
    RunVerdict copy = WholeGame(1000, 2000, 3000);
    copy.playDigest = "the game re-forged";
    // The verdict names the copied runs. Nearness in time is not enough: the slower game lies 100
    // frames from the first and is ranked as its own.
    copy.nearCopies = {first};
    const int64_t copied = SubmitAndFinish(*store, MakeRun("copy"), copy);
    EXPECT_EQ(store->Find(copied)->reason, SameGameReason(first));
    EXPECT_FALSE(store->Find(copied)->totalFrames);
    // The first, the slower, the far and the old game; the near copy adds none.
    EXPECT_EQ(store->Ranking(10, 0, 1).total, 4);
}

// A run with a chosen name and key, for the tests where ownership of names or a player's identity
// matters.
NewRun RunOf(const std::string& digest, const std::string& name, const std::string& keyHash) {
    NewRun run = MakeRun(digest);
    run.name = name;
    run.keyHash = keyHash;
    return run;
}

TYPED_TEST(RunStoreTest, ANameGoesToTheKeyWhoseWholeGameUnderItIsRankedFirst) {
    const auto store = this->backend_.Open();
    const auto otherServer = this->backend_.Open();
    // Four different keys of 64 characters, one for each player.
    const std::string alice(64, 'a'), bob(64, 'b'), carol(64, 'c'), thief(64, 't');
    RunVerdict rejected;
    rejected.reason = "does not reproduce";
    RunVerdict partial = WholeGame(10, 10, 10);
    partial.totalFrames.reset();
    partial.reason = "not a whole game";

    // Runs that are never ranked leave the name nobody's.
    SubmitAndFinish(*store, RunOf("rejected", "ABC", alice), rejected);
    SubmitAndFinish(*store, RunOf("partial", "ABC", alice), partial);
    EXPECT_FALSE(store->NameHolder("ABC"));
    // Recorded through the second store and asked for through the first, so the holder has to come
    // from the database.
    const int64_t bobs = SubmitAndFinish(*otherServer, RunOf("bob's", "ABC", bob), WholeGame(100, 100, 100));
    EXPECT_EQ(store->NameHolder("ABC"), bob);
    EXPECT_EQ(store->Find(bobs)->totalFrames, 300);
    // A game sent while the name was free and ranked after it was taken is kept out of the ranking.
    const int64_t carols = SubmitAndFinish(*store, RunOf("carol's", "ABC", carol), WholeGame(90, 90, 90));
    // At 270 frames this game beats the holder's 300, but the name was settled by who was ranked
    // first and speed does not win it.
    EXPECT_EQ(store->Find(carols)->reason, NameHeldReason("ABC"));
    EXPECT_FALSE(store->Find(carols)->totalFrames);
    EXPECT_EQ(store->NameHolder("ABC"), bob);
    SubmitAndFinish(*store, RunOf("bob's again", "ABC", bob), WholeGame(80, 80, 80));
    // The holder's key may rank several games under its name; these are both of them.
    EXPECT_EQ(store->Ranking(10, 0, 1).total, 2);

    // A thief's copy checked first holds its name only until the game it copied, sent earlier, is ranked.
    RunVerdict game = WholeGame(200, 200, 200);
    game.playDigest = "carol's game";
    // The original is sent before the copy, so the first claim below gets it and the second gets
    // the copy.
    const int64_t original = store->Submit(RunOf("original", "CAR", carol)).id;
    const int64_t copy = store->Submit(RunOf("copy", "THF", thief)).id;
    ASSERT_TRUE(store->Claim("first", 1000, 60));
    ASSERT_TRUE(store->Claim("second", 1000, 60));
    ASSERT_TRUE(otherServer->Finish(copy, "second", game));
    EXPECT_EQ(store->NameHolder("THF"), thief);
    ASSERT_TRUE(store->Finish(original, "first", game));
    EXPECT_EQ(store->NameHolder("CAR"), carol);
    // Recording the original took the copy off the board. It was the one ranked game under this
    // name, so the name is free again.
    EXPECT_FALSE(store->NameHolder("THF"));
    EXPECT_EQ(store->Find(copy)->reason, SameGameReason(original));
    EXPECT_FALSE(store->NameHolder("A'B"));

    // Many players' whole games under one free name recorded at once through both servers: one holds it, and
    // only that one is ranked.
    constexpr int players = 8;
    std::vector<int64_t> ids;
    // 63 letters and one digit make a 64-character key, which holds as long as there are at most
    // ten players.
    for (int player = 0; player < players; ++player) {
        ids.push_back(store->Submit(RunOf("new " + std::to_string(player), "NEW", std::string(63, 'p') +
                                                                                    std::to_string(player)))
                          .id);
        ASSERT_TRUE(store->Claim("w" + std::to_string(player), 1000, 60));
    }
    std::vector<std::thread> finishing;
    for (int player = 0; player < players; ++player) {
        // The threads read the ids without a lock, which is sound because nothing changes the
        // vector after they start.
        finishing.emplace_back([&, player] {
            RunStore& server = player % 2 ? *otherServer : *store;
            // Finish succeeds for the losers too: their verdicts are recorded, and just the place
            // in the ranking is withheld.
            EXPECT_TRUE(server.Finish(ids[player], "w" + std::to_string(player), WholeGame(50, 50, 50)));
        });
    }
    for (std::thread& thread : finishing) thread.join();
    const auto holder = store->NameHolder("NEW");
    ASSERT_TRUE(holder);
    int ranked = 0;
    for (int player = 0; player < players; ++player) {
        const auto run = store->Find(ids[player]);
        // Which player wins depends on the race, so the test asks the store for the holder and
        // checks every run against the answer.
        const bool holds = *holder == std::string(63, 'p') + std::to_string(player);
        EXPECT_EQ(run->totalFrames.has_value(), holds) << player;
        if (!holds) EXPECT_EQ(run->reason, NameHeldReason("NEW")) << player;
        ranked += run->totalFrames.has_value();
    }
    // Also fails if the holder's key were none of the players', which the comparisons above would
    // let through.
    EXPECT_EQ(ranked, 1);
}

// Each stage's board is taken from the ranked whole games alone: a player (a key) once, with the run that holds
// their fastest time of the stage (the earlier sent of equal ones); runs of no key are players of their own.
TYPED_TEST(RunStoreTest, EachStageHasABoardOfTheRankedGamesWithEachPlayerOnce) {
    const auto owned = this->backend_.Open();
    RunStore& store = *owned;
    const std::string alice(64, 'a'), bob(64, 'b'), carol(64, 'c'), eve(64, 'e'), frank(64, 'f');
    // The seconds are pasted into the timestamp and must have two digits, or times compared as
    // text would sort wrongly.
    const auto sent = [](const std::string& digest, const std::string& name, const std::string& key,
                         const std::string& second) {
        NewRun run = RunOf(digest, name, key);
        run.submitted = "2026-12-17T10:00:" + second + "Z";
        return run;
    };
    const int64_t alice1 = SubmitAndFinish(store, sent("a1", "ALI", alice, "00"), WholeGame(100, 300, 500));
    // Slower over the whole game, 950 frames against 900, but faster in stage 2, so that board has
    // to pick this run for the player. In stage 3 both took 500, and the earlier one counts.
    const int64_t alice2 = SubmitAndFinish(store, sent("a2", "ALI", alice, "05"), WholeGame(200, 250, 500));
    RunVerdict bobsGame = WholeGame(100, 260, 400);
    bobsGame.playDigest = "bob's game";
    const int64_t bob1 = SubmitAndFinish(store, sent("b1", "BOB", bob, "01"), bobsGame);
    // Not ranked, so on no board: a copy of a ranked game, a game not whole, a rejected run, another version's.
    SubmitAndFinish(store, sent("copy", "EVE", eve, "02"), bobsGame);
    RunVerdict partial = WholeGame(10, 10, 10);
    partial.totalFrames.reset();
    partial.reason = "not a whole game";
    SubmitAndFinish(store, sent("partial", "CAR", carol, "03"), partial);
    RunVerdict rejected;
    rejected.reason = "does not reproduce";
    SubmitAndFinish(store, sent("rejected", "CAR", carol, "04"), rejected);
    NewRun newer = sent("newer", "CAR", carol, "06");
    newer.playVersion = 2;
    // Faster in every stage than the runs of version 1, so it would lead their boards if versions
    // were mixed.
    const int64_t carols = SubmitAndFinish(store, newer, WholeGame(10, 10, 10));
    // Runs kept from before their keys were: two players.
    const int64_t frank1 = SubmitAndFinish(store, sent("f1", "FRA", frank, "07"), WholeGame(300, 300, 600));
    const int64_t frank2 = SubmitAndFinish(store, sent("f2", "FRA", frank, "08"), WholeGame(310, 310, 610));
    // The runs are ranked under a key first and lose it afterwards. Without a key there is nothing
    // to join them by, although they share a name.
    this->backend_.Execute("UPDATE runs SET key_hash = NULL WHERE name = 'FRA'");

    // Indexed by stage minus one. In stage 1 two players share 100 frames and the run sent a
    // second earlier leads; in stage 2 the order is 250, 260, 300, 310.
    const std::vector<int64_t> expected[RankedStageCount] = {
        {alice1, bob1, frank1, frank2}, {alice2, bob1, frank1, frank2}, {bob1, alice1, frank1, frank2}};
    for (int stage = 1; stage <= RankedStageCount; ++stage) {
        const RankingPage board = store.StageRanking(stage, 10, 0, 1);
        // Players are counted, not runs: five runs are ranked, and two of them share a key.
        EXPECT_EQ(board.total, 4) << "stage " << stage;
        std::vector<int64_t> ids;
        for (const RankingRow& row : board.rows) ids.push_back(row.id);
        EXPECT_EQ(ids, expected[stage - 1]) << "stage " << stage;
    }
    const RankingPage second = store.StageRanking(2, 1, 1, 1);
    ASSERT_EQ(second.rows.size(), 1u);
    EXPECT_EQ(second.rows[0].rank, 2);
    EXPECT_EQ(second.rows[0].name, "BOB");
    EXPECT_EQ(second.rows[0].stageFrames, (std::array<int, 3>{100, 260, 400})) << "the run's own times";
    EXPECT_EQ(second.rows[0].totalFrames, 760);
    EXPECT_EQ(second.rows[0].submitted, "2026-12-17T10:00:01Z");
    const RankingPage newerBoard = store.StageRanking(3, 10, 0, 2);
    EXPECT_EQ(newerBoard.total, 1);
    ASSERT_EQ(newerBoard.rows.size(), 1u);
    EXPECT_EQ(newerBoard.rows[0].id, carols);
    // Four rows skipped on a board of four leave an empty page.
    EXPECT_TRUE(store.StageRanking(1, 10, 4, 1).rows.empty());
    // Stages count from 1, so both 0 and one past the last are refused with an exception, not
    // answered with an empty board.
    EXPECT_THROW(store.StageRanking(0, 10, 0, 1), std::out_of_range);
    EXPECT_THROW(store.StageRanking(RankedStageCount + 1, 10, 0, 1), std::out_of_range);
}

TYPED_TEST(RunStoreTest, SendersTakeTurnsByKeyAndByAddressAndTheirLoadIsCounted) {
    const auto store = this->backend_.Open();
    const auto otherServer = this->backend_.Open();
    const auto from = [](const std::string& digest, const std::string& key, const std::string& address) {
        NewRun run = RunOf(digest, "ABC", key);
        run.address = address;
        return run;
    };
    // A sender's backlog, and the same sender with another key or from another address: one sender all the same.
    std::map<int64_t, std::string> names;
    // Maps each id back to its digest, so the order of the claims can be compared as readable
    // names.
    for (const NewRun& run : {from("flood 1", "a", "x"), from("flood 2", "a", "x"), from("flood 3", "a", "x"),
                              from("new key", "b", "x"), from("other", "c", "y"), from("new address", "a", "z")}) {
        names[store->Submit(run).id] = run.digest;
    }
    std::vector<std::string> order;
    for (int turn = 0; turn < 6; ++turn) {
        // The turns alternate between the stores, so who was served last cannot be kept in one
        // store's memory.
        RunStore& server = turn % 2 ? *otherServer : *store;
        const auto claimed = server.Claim("w", 1000, 60);
        ASSERT_TRUE(claimed);
        order.push_back(names[claimed->id]);
        RunVerdict checked = WholeGame(10, 10, 10);
        checked.checkMilliseconds = 1500;
        // Later turns are checked at later times, 2000 to 2005, which lets the load below be cut
        // off in the middle.
        checked.checkedAt = 2000 + turn;
        ASSERT_TRUE(server.Finish(claimed->id, "w", checked));
        // Sent after the first turn, from a key and an address not seen before.
        if (turn == 0) names[store->Submit(from("late", "d", "w")).id] = "late";
    }
    // The late run is ahead of everything the first sender has left: its sender was never served.
    EXPECT_EQ(order, (std::vector<std::string>{"flood 1", "other", "late", "flood 2", "flood 3", "new key"}));
    // Claimed and left unfinished, which leaves one pending run for the load below.
    EXPECT_EQ(names[store->Claim("w", 1000, 60)->id], "new address");

    const SenderLoad byKey = store->LoadOf("a", "nowhere", 2000);
    EXPECT_EQ(byKey.pendingRuns, 1) << "the run just claimed is still pending";
    // The three flood runs at 1.5 seconds each. The address matches nothing, so the key alone
    // finds them.
    EXPECT_DOUBLE_EQ(byKey.checkSeconds, 4.5);
    // The address finds the three flood runs and the one sent with a new key.
    EXPECT_DOUBLE_EQ(store->LoadOf("nobody", "x", 2000).checkSeconds, 4.5 + 1.5);
    // The checks at 2004 and 2005 count, so the given time is included. The run checked at 2004
    // matches both key and address and is still counted once.
    EXPECT_DOUBLE_EQ(store->LoadOf("a", "x", 2004).checkSeconds, 3.0) << "only the checks since the time count";
    EXPECT_EQ(store->LoadOf("nobody", "nowhere", 0).pendingRuns, 0);
}

TEST(SqliteRunStore, OpensInWalMode) {
    SqliteBackend backend;
    // The store is not kept: SQLite records WAL mode in the database file, so it can be read after
    // the store is gone.
    backend.Open();
    EXPECT_EQ(backend.QueryText("PRAGMA journal_mode"), "wal");
}

TEST(SqliteRunStore, ADatabaseOfTheFirstSchemaIsBroughtUpToDateAndKeepsItsRuns) {
    SqliteBackend backend;
    // The schema as the first servers left it, with one run verified.
    backend.Execute(
        "CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);"
        "CREATE TABLE runs (id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, bytes BLOB NOT NULL,"
        " status TEXT NOT NULL DEFAULT 'pending', reason TEXT NOT NULL DEFAULT '', name TEXT NOT NULL,"
        " stage1_frames INTEGER, stage2_frames INTEGER, stage3_frames INTEGER, total_frames INTEGER,"
        " submitted TEXT NOT NULL, verified TEXT, claimed_by TEXT, claim_expires INTEGER);"
        "CREATE INDEX runs_pending ON runs (status, claim_expires);"
        "CREATE INDEX runs_ranking ON runs (total_frames, submitted) WHERE status = 'verified';"
        "INSERT INTO runs (digest, bytes, status, name, stage1_frames, stage2_frames, stage3_frames, total_frames,"
        " submitted, verified) VALUES ('d', x'00', 'verified', 'OLD', 1, 2, 3, 6, 'then', 'later');");
    // The tables were made by hand before any opening, so this one finds version 1 and has to
    // bring it up to date.
    const auto store = backend.Open();
    EXPECT_EQ(store->SchemaVersion(), SqliteBackend::LatestSchema);
    // The old table has no play version column, yet the run must appear on the board of version 1
    // with its total of 6.
    const RankingPage page = store->Ranking(10, 0, 1);
    EXPECT_EQ(page.total, 1);
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].name, "OLD");
    EXPECT_EQ(store->Find(page.rows[0].id)->claims, 0);
    EXPECT_EQ(store->Find(page.rows[0].id)->playVersion, 1) << "played before replays carried a play version";
    EXPECT_FALSE(store->NameHolder("OLD")) << "no key holds a name of the first schema";
}

// A plain class and not a template, so its tests use backend_ without this->.
class PostgresRunStoreTest : public StoreBackendTest<PostgresBackend> {};

TEST_F(PostgresRunStoreTest, ARestartedServerIsReconnectedToAtTheNextQuery) {
    const auto store = backend_.Open();
    const int64_t id = store->Submit(MakeRun("d1")).id;
    // Asserted because the checks below mean nothing unless the server really went down and came
    // back.
    ASSERT_TRUE(TestPostgres().Restart());
    // Every pooled connection was cut: the first query finds that out and tries again on a new one.
    EXPECT_EQ(store->Find(id)->name, "ABC");
    EXPECT_TRUE(store->Claim("a", 1000, 60).has_value());
}

TEST_F(PostgresRunStoreTest, ADatabaseOutOfReachIsUnavailableUntilItIsBack) {
    const auto store = backend_.Open();
    const int64_t id = store->Submit(MakeRun("d1")).id;
    // Read while the database still lets connections in; afterwards this query could not be run.
    const std::string database = backend_.QueryText("SELECT current_database()");
    // From another database: the store's connections are cut and no new one is let in, as while a database
    // server is down.
    PostgresConnection admin(TestPostgres().NewDatabase());
    // The name is joined into the text because PostgreSQL takes no bound values in ALTER DATABASE.
    // This comes before the cut: sessions already open survive it, and in the reverse order the
    // store could reconnect in between.
    admin.Execute(("ALTER DATABASE " + database + " ALLOW_CONNECTIONS false").c_str());
    admin.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1",
                PostgresValues().Add(database));
    EXPECT_THROW(store->Find(id), StoreUnavailable);
    // Writes must report the outage with the same exception as reads.
    EXPECT_THROW(store->Submit(MakeRun("d2")), StoreUnavailable);
    admin.Execute(("ALTER DATABASE " + database + " ALLOW_CONNECTIONS true").c_str());
    // The same store object recovers without being opened again, and the run sent before the
    // outage is still there.
    EXPECT_EQ(store->Find(id)->name, "ABC");
}

// No query is made, so it is the constructor that has to try the connection and throw. The timeout
// in the address bounds the wait if the refusal does not come at once.
TEST(PostgresRunStore, AServerThatCannotBeReachedIsRefusedAtStart) {
    // The port of a socket that listens to nothing: no server there.
    EXPECT_THROW(PostgresRunStore("postgresql://nobody@127.0.0.1:1/none?connect_timeout=5"), StoreUnavailable);
}

}  // namespace
