// The ranking server as a player's game and the web page meet it: started in this process on a free loopback
// port, on SQLite and on PostgreSQL, its runs checked by the real game.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "replay/replay.h"
#include "server/hex_digest.h"
#include "server/http_routes.h"
#include "server/player_key.h"
#include "server/ranking_server.h"
#include "server/web_pages.h"
#include "tests/server/forged_runs.h"
#include "tests/server/store_backends.h"

using nlohmann::json;

namespace {

// Two players' keys, as their games make them.
const std::string AliceKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// Like AliceKey it has 64 hex digits, so a refusal of a request sent with either key comes from
// something other than the key's form.
const std::string BobKey = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// A check takes a fraction of a second; a busy machine is given far longer.
constexpr auto CheckDeadline = std::chrono::seconds(60);

// Throws when the answer is not JSON or has no "id", so callers look at the status first.
int64_t RunId(const std::string& answer) { return json::parse(answer).at("id").get<int64_t>(); }

std::string ErrorOf(const std::string& answer) { return json::parse(answer).at("error").get<std::string>(); }

// One server serving on its own thread until the object goes.
class ServingRanking {
public:
    // The members are built in the order they are declared: the server has to exist before the
    // thread serves it, and it has to have its port before the client can be pointed at it,
    // because the settings ask for port 0.
    explicit ServingRanking(const ServerSettings& settings)
        : server_(settings), serving_([this] { server_.Serve(); }), client_("127.0.0.1", server_.Port()) {
        client_.set_read_timeout(30);
    }
    // Stop comes before join, which would otherwise wait for a Serve that never returns. Without
    // the join, destroying the running thread would end the whole test program.
    ~ServingRanking() {
        server_.Stop();
        serving_.join();
    }

    httplib::Client& Client() { return client_; }

    // An empty key sends no key header at all, which is how the tests ask for the "no key" case,
    // while an empty name still sends "name=". The name goes into the URL unescaped, so it must
    // hold only characters a query may carry.
    httplib::Result Post(const std::string& bytes, const std::string& name = "ABC",
                         const std::string& key = AliceKey) {
        httplib::Headers headers;
        if (!key.empty()) headers.emplace(PlayerKeyHeader, key);
        return client_.Post(("/api/runs?name=" + name).c_str(), headers, bytes, "application/octet-stream");
    }

private:
    // Declared before the thread that uses it and the client that asks for its port; changing the
    // order of these members would let either meet a server not yet built.
    RankingServer server_;
    std::thread serving_;
    httplib::Client client_;
};

// Each TYPED_TEST of this fixture runs once for every backend in StoreBackends. The base class
// depends on the template parameter, so the tests reach inherited members through this->.
template <typename Backend>
class RankingServerTest : public StoreBackendTest<Backend> {
protected:
    // The default rate of 1000 posts a minute is far above what a test sends, so only the tests
    // that pass a small number meet a 429. With an empty addressHeader no proxy header is named.
    ServerSettings Settings(int postsPerMinute = 1000, const std::string& addressHeader = "") const {
        ServerSettings settings;
        settings.port = 0;
        settings.database = this->backend_.Database();
        settings.postsPerMinute = postsPerMinute;
        settings.routes.addressHeader = addressHeader;
        settings.routes.senderLimits = {100000, 1000000};
        settings.verify.workers = 2;
        settings.verify.idleSeconds = 1;
        settings.verify.check.game = FLOEWARD_PROGRAM;
        settings.verify.check.gameData = FLOEWARD_SOURCE_DIR;
        // A sanitizers' build reserves more address space than any limit worth setting.
        settings.verify.check.addressSpaceMiB = 0;
        settings.verify.scratchFolder = this->backend_.Folder().string();
        return settings;
    }

    // Starts a server; the test's requests go to the first.
    void Start(int postsPerMinute = 1000, const std::string& addressHeader = "") {
        // Held by pointer because a ServingRanking cannot move: its thread has captured its
        // address.
        servers_.push_back(std::make_unique<ServingRanking>(Settings(postsPerMinute, addressHeader)));
    }

    // Needs a Start before it: front() of an empty vector is undefined.
    httplib::Client& Client() { return servers_.front()->Client(); }

    httplib::Result Post(const std::string& bytes, const std::string& name = "ABC", const std::string& key = AliceKey) {
        return servers_.front()->Post(bytes, name, key);
    }

    // Sends a run and gives its id, the answer expected to be 202.
    int64_t Send(const std::string& bytes, const std::string& name = "ABC", const std::string& key = AliceKey) {
        // A failed send is noted without ending the test, and the -1 given back makes Checked
        // return at once instead of polling for a run that does not exist.
        const auto result = Post(bytes, name, key);
        EXPECT_TRUE(result && result->status == 202) << (result ? result->body : "no answer");
        return result && result->status == 202 ? RunId(result->body) : -1;
    }

    // Gives null when there is no answer, and a discarded value instead of an exception when the
    // body is not JSON, so a wrong answer shows up as a failed expectation with its path and body.
    json Get(const std::string& path, int expectedStatus = 200) {
        const auto result = Client().Get(path.c_str());
        EXPECT_TRUE(result) << path;
        if (!result) return nullptr;
        EXPECT_EQ(result->status, expectedStatus) << path << ": " << result->body;
        return json::parse(result->body, nullptr, false);
    }

    // The run once a worker has checked it.
    json Checked(int64_t id) {
        if (id < 0) return nullptr;
        const auto deadline = std::chrono::steady_clock::now() + CheckDeadline;
        json run;
        do {
            run = Get("/api/runs/" + std::to_string(id));
            // A failed Get leaves no object here, and it is asked again until the deadline. Any
            // status other than "pending" ends the wait, so the caller still has to check which
            // verdict it was.
            if (run.is_object() && run["status"] != "pending") return run;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "run " << id << " still pending";
        return run;
    }

    // Every run of `ids` as the store has it once all are checked: none left pending past the deadline.
    std::vector<RunRecord> AllChecked(const std::set<int64_t>& ids) {
        // Reads through a store of its own and not over HTTP, so the result is what the database
        // holds, whatever the server would answer.
        const auto store = this->backend_.Open();
        const auto deadline = std::chrono::steady_clock::now() + CheckDeadline;
        std::vector<RunRecord> runs;
        do {
            // Each pass collects from nothing again; keeping the last pass's runs would count the
            // same run twice and reach ids.size() too early.
            runs.clear();
            for (const int64_t id : ids) {
                if (auto run = store->Find(id); run && run->status != RunStatus::Pending) runs.push_back(*run);
            }
            if (runs.size() == ids.size()) return runs;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        // Fewer runs than ids were found if the loop ends here, so the unsigned subtraction cannot
        // wrap.
        ADD_FAILURE() << ids.size() - runs.size() << " of " << ids.size() << " runs still pending";
        return runs;
    }

    // A member of the derived fixture, so it is destroyed before the base's backend_: every server
    // has stopped and joined its thread before the database it uses goes.
    std::vector<std::unique_ptr<ServingRanking>> servers_;
};
TYPED_TEST_SUITE(RankingServerTest, StoreBackends, StoreBackendNames);

// Sends three replays that all reproduce and shows that this alone does not rank a run: the
// game-over and practice runs are verified too, but with a reason, no total and no row in the
// ranking.
TYPED_TEST(RankingServerTest, AWholeGameIsVerifiedAndRankedAndOtherRunsAreNot) {
    this->Start();
    const std::string full = CommittedReplay("full");
    const int64_t fullId = this->Send(full, "XYZ");
    const int64_t gameOverId = this->Send(CommittedReplay("gameover"));
    const int64_t practiceId = this->Send(CommittedReplay("practice"));

    const json run = this->Checked(fullId);
    EXPECT_EQ(run["status"], "verified");
    EXPECT_EQ(run["reason"], nullptr);
    EXPECT_EQ(run["name"], "XYZ");
    Replay replay;
    ASSERT_EQ(DecodeReplay(full, replay), "");
    // Must stop the test if it fails, since the next lines index the three cleared stages.
    ASSERT_EQ(replay.outcome.cleared.size(), 3u);
    const json stages = {replay.outcome.cleared[0].frames, replay.outcome.cleared[1].frames,
                         replay.outcome.cleared[2].frames};
    EXPECT_EQ(run["stage_frames"], stages);
    EXPECT_EQ(run["total_frames"], stages[0].get<int>() + stages[1].get<int>() + stages[2].get<int>());
    EXPECT_TRUE(run["submitted"].is_string() && run["verified"].is_string());

    for (const int64_t id : {gameOverId, practiceId}) {
        const json other = this->Checked(id);
        EXPECT_EQ(other["status"], "verified") << id;
        EXPECT_EQ(other["reason"], "not a whole game") << id;
        EXPECT_EQ(other["total_frames"], nullptr) << id;
    }

    const json ranking = this->Get("/api/ranking");
    EXPECT_EQ(ranking["total"], 1);
    ASSERT_EQ(ranking["rows"].size(), 1u);
    // Compares the whole object, so a field added to the ranking's rows fails here as well as a
    // wrong value.
    EXPECT_EQ(ranking["rows"][0], (json{{"rank", 1}, {"id", fullId}, {"name", "XYZ"}, {"stage_frames", stages},
                                        {"total_frames", run["total_frames"]}}));

    // The same bytes again, under another name too, are the first run.
    const auto again = this->Post(full, "QQQ");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 202);
    // The status is already "verified" where a new run would be pending: the stored run answers,
    // and the bytes are not queued for another check.
    EXPECT_EQ(json::parse(again->body), (json{{"id", fullId}, {"status", "verified"}}));

    const auto bytes = this->Client().Get(("/runs/" + std::to_string(fullId) + ".flr").c_str());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->body, full);
}

TYPED_TEST(RankingServerTest, AReplayWithOneInputChangedDoesNotReproduce) {
    this->Start();
    Replay replay;
    ASSERT_EQ(DecodeReplay(CommittedReplay("gameover"), replay), "");
    // Erasing from an empty input would be undefined, since the middle of nothing is end().
    ASSERT_FALSE(replay.input.empty());
    // One change of input left out: the file is sound (its digest made again), the game it plays is not.
    replay.input.erase(replay.input.begin() + static_cast<std::ptrdiff_t>(replay.input.size() / 2));
    const int64_t id = this->Send(EncodeReplay(replay));
    const json run = this->Checked(id);
    EXPECT_EQ(run["status"], "rejected");
    // Only the beginning is compared, because the rest of the reason tells where the game parted
    // from the recording.
    EXPECT_TRUE(run["reason"].get<std::string>().starts_with("does not reproduce: ")) << run["reason"];
    EXPECT_EQ(this->Get("/api/ranking")["total"], 0);
}

// The cases with two faults fix the order of the checks: size before name (413 with neither name
// nor key), name before key, key before the replay's bytes. Changing that order in the server
// changes which error a player is shown.
TYPED_TEST(RankingServerTest, BadRequestsAreRefusedWithTheirStatusFirstFaultFirst) {
    this->Start();
    const std::string replay = CommittedReplay("stage0");
    std::string flipped = replay;
    // Turns over a single bit in the middle of the file, the smallest damage the server must
    // notice.
    flipped[flipped.size() / 2] ^= 0x40;
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(4000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    const std::string keyError = "a player key is 64 hex digits";
    const std::string nameError = "the name must be three letters A-Z";
    struct Case {
        const char* name;
        std::string body;
        std::string runName;
        std::string key;
        int status;
        std::string error;  // "" for any reason
    };
    // The lengths sit right at the limits: one byte over MostRunBytes, and keys of 63 and 65
    // digits. The keys of 'g' and of spaces have the right 64 characters, so only a check of the
    // digits themselves can refuse them.
    const Case cases[] = {
        {"a byte flipped", flipped, "ABC", AliceKey, 400, ""},
        {"cut short", replay.substr(0, replay.size() - 9), "ABC", AliceKey, 400, ""},
        {"random bytes", noise, "ABC", AliceKey, 400, ""},
        {"empty", "", "ABC", AliceKey, 400, ""},
        {"oversized, with no name or key", std::string(MostRunBytes + 1, 'x'), "", "", 413, ""},
        {"no name", replay, "", AliceKey, 400, nameError},
        {"lower case name", replay, "abc", AliceKey, 400, nameError},
        {"long name", replay, "ABCD", AliceKey, 400, nameError},
        {"a bad name before no key", replay, "ab", "", 400, nameError},
        {"no key", replay, "ABC", "", 400, keyError},
        {"a key short of a digit", replay, "ABC", AliceKey.substr(1), 400, keyError},
        {"a key a digit too long", replay, "ABC", AliceKey + "0", 400, keyError},
        {"a key not in hex", replay, "ABC", std::string(64, 'g'), 400, keyError},
        {"a key of spaces", replay, "ABC", std::string(64, ' '), 400, keyError},
        {"a bad key before bad bytes", noise, "ABC", "x", 400, keyError},
        {"another play version", PlayVersion1Replay("full"), "ABC", AliceKey, 400,
         "recorded with play version 1, this server's game plays version " + std::to_string(PlayVersion)},
    };
    for (const Case& c : cases) {
        const auto result = this->Post(c.body, c.runName, c.key);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        // Only a 400 is expected to carry a JSON error here; ErrorOf would throw on a 413 whose
        // body is something else.
        if (c.status == 400) {
            const std::string error = ErrorOf(result->body);
            EXPECT_FALSE(error.empty()) << c.name;
            if (!c.error.empty()) {
                EXPECT_EQ(error, c.error) << c.name;
            }
        }
    }
    // None of them claimed the name: another player still can.
    EXPECT_GE(this->Send(replay, "ABC", BobKey), 1);
    EXPECT_EQ(this->Get("/api/runs/999", 404)["error"], "no such run");
    EXPECT_EQ(this->Client().Get("/runs/999.flr")->status, 404);
    // The number is too large for int64_t: it must be answered as a run that does not exist, not
    // wrapped to some other id and not a server error.
    EXPECT_EQ(this->Client().Get("/api/runs/99999999999999999999999")->status, 404);
    // 101 is the first limit too many, as the request for 100 below is answered. Board names are
    // matched exactly, so "Stage1" with a capital is refused, and an empty board is an error and
    // not the default one.
    for (const char* query : {"limit=0", "limit=101", "limit=x", "offset=-1", "play_version=0", "play_version=x",
                              "board=stage0", "board=stage4", "board=Stage1", "board="}) {
        EXPECT_EQ(this->Client().Get(("/api/ranking?" + std::string(query)).c_str())->status, 400) << query;
    }
    // An offset past the end gives an empty page with status 200, not an error. The board named
    // without being asked for is "game".
    EXPECT_EQ(this->Get("/api/ranking?limit=100&offset=5"),
              (json{{"rows", json::array()},
                    {"total", 0},
                    {"play_version", PlayVersion},
                    {"board", "game"},
                    {"earlier_play_versions", json::array()}}));
    const auto health = this->Client().Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->body, "ok");
}

// The last page a link may name is a page (empty, its offset still in range); the one after it is no page.
TYPED_TEST(RankingServerTest, TheLastPageNumberIsShownAndTheOneAfterItIsRefused) {
    this->Start();
    const struct {
        // Wide enough for the page after the last: the sum below is made in 64 bits, so adding one
        // cannot overflow a narrower constant.
        int64_t page;
        int status;
    } cases[] = {{MostRankingPageNumber, 200}, {int64_t{MostRankingPageNumber} + 1, 400}};
    for (const auto& c : cases) {
        const auto page = this->Client().Get(("/?page=" + std::to_string(c.page)).c_str());
        ASSERT_TRUE(page) << c.page;
        EXPECT_EQ(page->status, c.status) << c.page;
    }
}

// Follows one name from nobody's to Alice's: Bob may use ABC before her whole game is ranked, is
// refused with 409 afterwards, and leaves no row in the names table.
TYPED_TEST(RankingServerTest, ANameBelongsToThePlayerWhoseWholeGameUnderItIsRankedAndIsKeptAsTheKeysHash) {
    this->Start();
    const std::vector<std::string> runs = RunsLike("stage0", 4);
    // Until a whole game is ranked under it, a name is nobody's: runs under it from two players are taken.
    EXPECT_GE(this->Send(runs[0], "ABC", BobKey), 1);
    const int64_t whole = this->Send(CommittedReplay("full"), "ABC", AliceKey);
    // The verdict has to be in before the next sends, because the name becomes Alice's through the
    // ranking and not through the sending. Without this wait Bob's later run could still be taken.
    ASSERT_EQ(this->Checked(whole)["status"], "verified");
    // Alice's game may write its key in capitals: the same key.
    std::string shouted = AliceKey;
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char can hold.
    for (char& digit : shouted) digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    EXPECT_GE(this->Send(runs[1], "ABC", shouted), 1);

    const auto refused = this->Post(runs[2], "ABC", BobKey);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409);
    EXPECT_EQ(json::parse(refused->body), (json{{"error", "the name ABC belongs to another player"}}));
    // A run already stored answers with its id whoever sends it, if the name is not another's.
    const auto resent = this->Post(runs[0], "BOB", AliceKey);
    ASSERT_TRUE(resent);
    EXPECT_EQ(resent->status, 202);

    // The database holds the key's hash, never the key.
    const std::string held = this->backend_.QueryText("SELECT key_hash FROM names WHERE name = 'ABC'");
    EXPECT_EQ(held, *PlayerKeyHash(AliceKey));
    // A key is 64 characters long as well, so the length alone does not tell a hash from a key.
    // AliceKey repeats one block of 16 digits, and the search below for that block would find the
    // key or any stretch of 31 digits of it.
    EXPECT_EQ(held.size(), 64u);
    EXPECT_EQ(held.find(AliceKey.substr(0, 16)), std::string::npos);
    // Only ABC is held: neither Bob's refused run nor the resent run under BOB claimed a name.
    EXPECT_EQ(this->backend_.QueryText("SELECT count(*) FROM names"), "1");
}

// Requests refused for their bytes use up the rate too: three bad posts are answered 400, and the
// fourth gets 429 although its replay is good.
TYPED_TEST(RankingServerTest, AnAddressPastItsRateIsRefused) {
    this->Start(3);
    const std::string noise = "not a replay";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(this->Post(noise)->status, 400) << i;
    const auto refused = this->Post(CommittedReplay("stage0"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(this->Client().Get("/healthz")->status, 200) << "reading is not limited";
}

// All posts come over the same loopback connection address, so only the header can tell the
// senders apart: the third post of the first address is refused while the second address is still
// heard.
TYPED_TEST(RankingServerTest, BehindAProxyEachClientAddressHasItsOwnRate) {
    this->Start(2, "X-Real-IP");
    const auto post = [this](const char* address) {
        const auto result = this->Client().Post("/api/runs?name=ABC", {{"X-Real-IP", address}, {PlayerKeyHeader, AliceKey}},
                                                "not a replay", "application/octet-stream");
        // No answer becomes 0, which is no HTTP status, so it fails the comparison without
        // dereferencing an empty result.
        return result ? result->status : 0;
    };
    EXPECT_EQ(post("192.0.2.1"), 400);
    EXPECT_EQ(post("192.0.2.1"), 400);
    EXPECT_EQ(post("192.0.2.1"), 429);
    EXPECT_EQ(post("192.0.2.2"), 400);
}

// Only for PostgreSQL, since these tests restart the database server or shut it to connections.
// Being no template, it lets the tests use the fixture's members without this->.
class PostgresRankingServerTest : public RankingServerTest<PostgresBackend> {};

TEST_F(PostgresRankingServerTest, TheDatabaseRestartedWhileRunsAreSentLosesNone) {
    Start();
    const std::vector<std::string> runs = RunsLike("gameover", 16);
    std::set<int64_t> ids;
    // Printed at the end but not asserted: the restart may fall between two requests, and then
    // none is answered 503.
    int unavailable = 0;
    std::thread restart;
    for (size_t i = 0; i < runs.size(); ++i) {
        // With 16 runs the restart begins just before the ninth is sent. It has a thread of its
        // own so that the sending goes on while the database is down.
        if (i == runs.size() / 2) restart = std::thread([] { EXPECT_TRUE(TestPostgres().Restart()); });
        // As the game does, a run answered 503 is sent again later.
        const auto deadline = std::chrono::steady_clock::now() + CheckDeadline;
        for (;;) {
            const auto result = Post(runs[i]);
            ASSERT_TRUE(result) << "no answer";
            if (result->status == 202) {
                // If a run was stored but its answer was lost to the restart, sending the same
                // bytes again gives the same id, so repeats do not add to the set.
                ids.insert(RunId(result->body));
                break;
            }
            ASSERT_EQ(result->status, 503) << result->body;
            ++unavailable;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the server never found the database again";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Spreads the sends out so that they do not all finish before the restart takes hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    restart.join();
    // Since a set drops duplicates, equal sizes also mean that no two runs were given the same id.
    EXPECT_EQ(ids.size(), runs.size());
    for (const RunRecord& run : AllChecked(ids)) EXPECT_EQ(run.status, RunStatus::Verified) << run.id << ": " << run.reason;
    std::printf("runs answered 503 while the database restarted: %d\n", unavailable);
}

TEST_F(PostgresRankingServerTest, ADatabaseOutOfReachAnswers503AndTheLogHoldsNoKey) {
    Start();
    const std::string database = backend_.QueryText("SELECT current_database()");
    // Connected to another database, so that this connection outlives the closing of the server's
    // database and can open it again.
    PostgresConnection admin(TestPostgres().NewDatabase());
    // New connections are forbidden before the open ones are ended; the other way round the server
    // could connect again in between. The name is put into the statement as text because ALTER
    // DATABASE takes no parameters.
    admin.Execute(("ALTER DATABASE " + database + " ALLOW_CONNECTIONS false").c_str());
    admin.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1",
                PostgresValues().Add(database));
    ::testing::internal::CaptureStderr();
    const auto refused = Post(CommittedReplay("stage0"));
    // The server runs in this process, so its log lines are in the captured stderr. The capture
    // ends before any ASSERT can leave the test.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("cannot connect to the database"), std::string::npos) << logged;
    EXPECT_EQ(logged.find(AliceKey), std::string::npos) << "the player's key was logged";
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(ErrorOf(refused->body), "the ranking's database is out of reach; try again later");
    // The same server must recover by itself: nothing restarts it before the run below is sent and
    // verified.
    admin.Execute(("ALTER DATABASE " + database + " ALLOW_CONNECTIONS true").c_str());
    EXPECT_EQ(Checked(Send(CommittedReplay("stage0")))["status"], "verified");
}

}  // namespace

namespace {

// A whole game ranked on the board of `playVersion`, as a server of that version's game verified it.
int64_t RankedBefore(RunStore& store, const std::string& bytes, int playVersion, const std::string& submitted) {
    // Writes the run straight into the store, going through the steps a server's worker would
    // take: submit, claim, finish. Finish names the same worker as Claim.
    Replay replay;
    EXPECT_EQ(DecodeReplay(bytes, replay), "");
    const SubmittedRun run = store.Submit({HexDigest(bytes), bytes, "OLD", submitted, "", "", playVersion});
    // Claim is not told which run to take, so this relies on no other run being pending; each call
    // finishes its own run before the next one submits.
    EXPECT_TRUE(store.Claim("earlier server", UnixNow(), 60));
    RunVerdict verdict;
    verdict.status = RunStatus::Verified;
    int total = 0;
    for (const ReplayClearedStage& cleared : replay.outcome.cleared) {
        // Stages are numbered from 1 and the array from 0: the frames of stage 3 go to index 2.
        verdict.stageFrames[cleared.stage - 1] = cleared.frames;
        total += cleared.frames;
    }
    verdict.totalFrames = total;
    verdict.verified = submitted;
    verdict.playDigest = HexDigest(bytes);
    EXPECT_TRUE(store.Finish(run.id, "earlier server", verdict));
    return run.id;
}

}  // namespace

// A server whose game plays a newer version than the board's runs re-checks them by its rules: the one that still
// plays as it was recorded moves to the new board with its sending time, the one the new rules play otherwise
// stays on its own board, shown in the API and linked from the page.
TYPED_TEST(RankingServerTest, ANewerPlayVersionMovesTheRunsThatStillReproduceAndKeepsTheOldBoard) {
    // Declared outside the block so that the ids outlast the store, which is closed before the
    // server starts on the same database.
    int64_t stays = 0;
    int64_t moves = 0;
    {
        const auto store = this->backend_.Open();
        stays = RankedBefore(*store, PlayVersion1Replay("full"), 1, "2026-01-01T00:00:00Z");
        Replay replay;
        ASSERT_EQ(DecodeReplay(CommittedReplay("full"), replay), "");
        // Today's replay marked as version 1: its inputs were recorded under the current rules, so
        // the re-check reproduces it and moves it. The replay above really comes from version 1
        // and plays otherwise now.
        replay.playVersion = 1;
        moves = RankedBefore(*store, EncodeReplay(replay), 1, "2026-01-02T00:00:00Z");
        ASSERT_EQ(store->Ranking(10, 0, 1).total, 2);
    }
    this->Start();
    const std::string rechecked =
        "SELECT count(*) FROM runs WHERE rechecked_version = " + std::to_string(PlayVersion);
    const auto deadline = std::chrono::steady_clock::now() + CheckDeadline;
    // Both runs are marked as re-checked, the one that stays as well, so the count has to reach 2
    // before the boards are compared. The count comes back as text.
    while (this->backend_.QueryText(rechecked) != "2" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(this->backend_.QueryText(rechecked), "2") << "the old board's runs were not re-checked";

    const json current = this->Get("/api/ranking");
    ASSERT_EQ(current["rows"].size(), 1u) << current;
    EXPECT_EQ(current["rows"][0]["id"], moves);
    EXPECT_EQ(current["total"], 1);
    EXPECT_EQ(current["play_version"], PlayVersion);
    // Version 1 is still listed because one run stayed on its board.
    EXPECT_EQ(current["earlier_play_versions"], json::array({1}));
    const json old = this->Get("/api/ranking?play_version=1");
    ASSERT_EQ(old["rows"].size(), 1u) << old;
    EXPECT_EQ(old["rows"][0]["id"], stays);
    EXPECT_EQ(old["total"], 1);
    const json moved = this->Get("/api/runs/" + std::to_string(moves));
    EXPECT_EQ(moved["submitted"], "2026-01-02T00:00:00Z");
    EXPECT_EQ(moved["play_version"], PlayVersion);
    EXPECT_EQ(this->Get("/api/runs/" + std::to_string(stays))["play_version"], 1);
    const auto page = this->Client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<a href=\"/?play_version=1\">"), std::string::npos);
}
