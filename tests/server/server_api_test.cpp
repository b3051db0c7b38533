// The ranking server as a player's game and the web page meet it: started in this process on a free loopback
// port with its own database, its runs checked by the real game.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "replay/replay.h"
#include "server/http_routes.h"
#include "server/ranking_server.h"
#include "tests/server/forged_runs.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

class RankingServerTest : public ::testing::Test {
protected:
    void Start(int postsPerMinute = 1000, const std::string& addressHeader = "") {
        ServerSettings settings;
        settings.port = 0;
        settings.database = (temp_.Path() / "runs.sqlite").string();
        settings.postsPerMinute = postsPerMinute;
        settings.addressHeader = addressHeader;
        settings.verify.workers = 2;
        settings.verify.check.game = FLOEWARD_PROGRAM;
        settings.verify.check.gameData = FLOEWARD_SOURCE_DIR;
        // A sanitizers' build reserves more address space than any limit worth setting.
        settings.verify.check.addressSpaceMiB = 0;
        settings.verify.scratchFolder = temp_.Path().string();
        server_ = std::make_unique<RankingServer>(settings);
        serving_ = std::thread([this] { server_->Serve(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
        client_->set_read_timeout(30);
    }

    void TearDown() override {
        if (!server_) return;
        server_->Stop();
        serving_.join();
        server_.reset();
    }

    httplib::Result Post(const std::string& bytes, const std::string& name = "ABC") {
        return client_->Post(("/api/runs?name=" + name).c_str(), bytes, "application/octet-stream");
    }

    // Sends a run and gives its id, the answer expected to be 202.
    int64_t Send(const std::string& bytes, const std::string& name = "ABC") {
        const auto result = Post(bytes, name);
        EXPECT_TRUE(result && result->status == 202) << (result ? result->body : "no answer");
        return result && result->status == 202 ? json::parse(result->body).at("id").get<int64_t>() : -1;
    }

    json Get(const std::string& path, int expectedStatus = 200) {
        const auto result = client_->Get(path.c_str());
        EXPECT_TRUE(result) << path;
        if (!result) return nullptr;
        EXPECT_EQ(result->status, expectedStatus) << path << ": " << result->body;
        return json::parse(result->body, nullptr, false);
    }

    // The run once a worker has checked it. A check takes seconds; a busy machine is given far longer.
    json Checked(int64_t id) {
        if (id < 0) return nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
        json run;
        do {
            run = Get("/api/runs/" + std::to_string(id));
            if (run.is_object() && run["status"] != "pending") return run;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "run " << id << " still pending";
        return run;
    }

    TempFolder temp_;
    std::unique_ptr<RankingServer> server_;
    std::thread serving_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(RankingServerTest, AWholeGameIsVerifiedAndRankedAndOtherRunsAreNot) {
    Start();
    const std::string full = CommittedReplay("full");
    const int64_t fullId = Send(full, "XYZ");
    const int64_t gameOverId = Send(CommittedReplay("gameover"));
    const int64_t practiceId = Send(CommittedReplay("practice"));

    const json run = Checked(fullId);
    EXPECT_EQ(run["status"], "verified");
    EXPECT_EQ(run["reason"], nullptr);
    EXPECT_EQ(run["name"], "XYZ");
    Replay replay;
    ASSERT_EQ(DecodeReplay(full, replay), "");
    ASSERT_EQ(replay.outcome.cleared.size(), 3u);
    const json stages = {replay.outcome.cleared[0].frames, replay.outcome.cleared[1].frames,
                         replay.outcome.cleared[2].frames};
    EXPECT_EQ(run["stage_frames"], stages);
    EXPECT_EQ(run["total_frames"], stages[0].get<int>() + stages[1].get<int>() + stages[2].get<int>());
    EXPECT_TRUE(run["submitted"].is_string() && run["verified"].is_string());

    for (const int64_t id : {gameOverId, practiceId}) {
        const json other = Checked(id);
        EXPECT_EQ(other["status"], "verified") << id;
        EXPECT_EQ(other["reason"], "not a whole game") << id;
        EXPECT_EQ(other["total_frames"], nullptr) << id;
    }

    const json ranking = Get("/api/ranking");
    EXPECT_EQ(ranking["total"], 1);
    ASSERT_EQ(ranking["rows"].size(), 1u);
    EXPECT_EQ(ranking["rows"][0], (json{{"rank", 1}, {"id", fullId}, {"name", "XYZ"}, {"stage_frames", stages},
                                        {"total_frames", run["total_frames"]}}));

    // The same bytes again, under another name too, are the first run.
    const auto again = Post(full, "QQQ");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 202);
    EXPECT_EQ(json::parse(again->body), (json{{"id", fullId}, {"status", "verified"}}));

    const auto bytes = client_->Get(("/runs/" + std::to_string(fullId) + ".flr").c_str());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->body, full);
}

TEST_F(RankingServerTest, AReplayWithOneInputChangedDoesNotReproduce) {
    Start();
    Replay replay;
    ASSERT_EQ(DecodeReplay(CommittedReplay("gameover"), replay), "");
    ASSERT_FALSE(replay.input.empty());
    // One change of input left out: the file is sound (its digest made again), the game it plays is not.
    replay.input.erase(replay.input.begin() + static_cast<std::ptrdiff_t>(replay.input.size() / 2));
    const int64_t id = Send(EncodeReplay(replay));
    const json run = Checked(id);
    EXPECT_EQ(run["status"], "rejected");
    EXPECT_TRUE(run["reason"].get<std::string>().starts_with("does not reproduce: ")) << run["reason"];
    EXPECT_EQ(Get("/api/ranking")["total"], 0);
}

TEST_F(RankingServerTest, BadRequestsAreRefusedWithTheirStatus) {
    Start();
    const std::string replay = CommittedReplay("stage0");
    std::string flipped = replay;
    flipped[flipped.size() / 2] ^= 0x40;
    std::mt19937 random(7);
    std::string noise(4000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string body;
        std::string runName;
        int status;
    };
    const Case cases[] = {
        {"a byte flipped", flipped, "ABC", 400},
        {"cut short", replay.substr(0, replay.size() - 9), "ABC", 400},
        {"random bytes", noise, "ABC", 400},
        {"empty", "", "ABC", 400},
        {"oversized", std::string(MostRunBytes + 1, 'x'), "ABC", 413},
        {"no name", replay, "", 400},
        {"lower case name", replay, "abc", 400},
        {"long name", replay, "ABCD", 400},
    };
    for (const Case& c : cases) {
        const auto result = Post(c.body, c.runName);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        if (c.status == 400) {
            EXPECT_FALSE(json::parse(result->body).at("error").get<std::string>().empty()) << c.name;
        }
    }
    EXPECT_EQ(Get("/api/runs/1", 404)["error"], "no such run");
    EXPECT_EQ(client_->Get("/runs/1.flr")->status, 404);
    EXPECT_EQ(client_->Get("/api/runs/99999999999999999999999")->status, 404);
    for (const char* query : {"limit=0", "limit=101", "limit=x", "offset=-1"}) {
        EXPECT_EQ(client_->Get(("/api/ranking?" + std::string(query)).c_str())->status, 400) << query;
    }
    EXPECT_EQ(Get("/api/ranking?limit=100&offset=5"), (json{{"rows", json::array()}, {"total", 0}}));
    const auto health = client_->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->body, "ok");
}

TEST_F(RankingServerTest, AnAddressPastItsRateIsRefused) {
    Start(3);
    const std::string noise = "not a replay";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(noise)->status, 400) << i;
    const auto refused = Post(CommittedReplay("stage0"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(client_->Get("/healthz")->status, 200) << "reading is not limited";
}

TEST_F(RankingServerTest, BehindAProxyEachClientAddressHasItsOwnRate) {
    Start(2, "X-Real-IP");
    const auto post = [this](const char* address) {
        const auto result = client_->Post("/api/runs?name=ABC", {{"X-Real-IP", address}}, "not a replay",
                                          "application/octet-stream");
        return result ? result->status : 0;
    };
    EXPECT_EQ(post("192.0.2.1"), 400);
    EXPECT_EQ(post("192.0.2.1"), 400);
    EXPECT_EQ(post("192.0.2.1"), 429);
    EXPECT_EQ(post("192.0.2.2"), 400);
}

}  // namespace
