// The stage boards of a running floeward-server on each database, made from the whole games its workers verify:
// two players, one with two games, each once on every stage's board with their faster run of that stage.

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "replay/replay.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

const std::string SecondPlayerKey = "5ec0d0000000000011111111222222223333333344444444555555556666666b";

// A whole game's three stage times; nothing for any other run.
std::optional<std::array<int, 3>> StageTimes(const std::string& bytes) {
    Replay replay;
    if (!DecodeReplay(bytes, replay).empty() || replay.outcome.ending != ReplayEnding::AllCleared ||
        replay.outcome.cleared.size() != 3) {
        return std::nullopt;
    }
    return std::array<int, 3>{replay.outcome.cleared[0].frames, replay.outcome.cleared[1].frames,
                              replay.outcome.cleared[2].frames};
}

struct SentGame {
    int64_t id = 0;
    std::array<int, 3> stages{};
};

using StageBoardsTest = ServerDatabaseTest;

TEST_P(StageBoardsTest, EachStagesBoardHoldsEveryPlayerOnceWithTheirFastestRunOfIt) {
    TempFolder temp;
    const std::string full = CommittedReplay("full");
    std::vector<std::string> others;
    for (unsigned seed = 1; seed <= 12 && others.size() < 2; ++seed) {
        const std::string game = ScriptedGame(temp.Path().string(), seed);
        // The committed game is one of the scripted player's: its own seed is no other game.
        if (StageTimes(game) && *StageTimes(game) != *StageTimes(full)) others.push_back(game);
    }
    ASSERT_EQ(others.size(), 2u) << "the scripted player cleared too few games";

    ServerProcess server(temp.Path(), {DatabaseUrl(GetParam(), temp.Path()), 2});
    httplib::Client client = server.Client();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    const auto send = [&](const std::string& bytes, const std::string& name, const std::string& key) {
        const SentRun sent = SendRun(client, bytes, name, key);
        EXPECT_EQ(sent.status, 202) << sent.body;
        const json verdict = WaitForVerdict(client, sent.id, deadline);
        EXPECT_TRUE(verdict["total_frames"].is_number()) << verdict.dump();
        return SentGame{sent.id, *StageTimes(bytes)};
    };
    const SentGame first = send(full, "AAA", TestPlayerKey);
    const SentGame secondA = send(others[0], "BBB", SecondPlayerKey);
    const SentGame secondB = send(others[1], "BBB", SecondPlayerKey);
    ASSERT_EQ(GetJson(client, "/api/ranking")["total"], 3);

    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const int at = stage - 1;
        // The second player's run of the stage: the faster, the earlier sent of equal times.
        const SentGame& second = secondB.stages[at] < secondA.stages[at] ? secondB : secondA;
        // The board's order: the faster stage, the earlier sent on equal times.
        const bool firstLeads = first.stages[at] <= second.stages[at];
        const std::vector<const SentGame*> order =
            firstLeads ? std::vector{&first, &second} : std::vector{&second, &first};
        const json board = GetJson(client, "/api/ranking?board=stage" + std::to_string(stage));
        EXPECT_EQ(board["board"], "stage" + std::to_string(stage));
        EXPECT_EQ(board["total"], 2) << board.dump();
        ASSERT_EQ(board["rows"].size(), 2u) << board.dump();
        for (size_t rank = 0; rank < order.size(); ++rank) {
            const json& row = board["rows"][rank];
            EXPECT_EQ(row["rank"], rank + 1);
            EXPECT_EQ(row["id"], order[rank]->id) << board.dump();
            EXPECT_EQ(row["stage_frames"], json(order[rank]->stages));
            EXPECT_EQ(row["name"], order[rank] == &first ? "AAA" : "BBB");
        }
        // The board's page: its tab shown, the rows' runs linked.
        const auto page = client.Get(("/?board=stage" + std::to_string(stage)).c_str());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("?board=stage" + std::to_string(stage) + "\" aria-current=\"page\""),
                  std::string::npos);
        EXPECT_NE(page->body.find("href=\"/runs/" + std::to_string(second.id) + "\""), std::string::npos);
    }
    EXPECT_EQ(GetJson(client, "/api/ranking?board=game")["total"], 3);
    EXPECT_EQ(GetJson(client, "/api/ranking?board=stage2&play_version=99")["total"], 0);
    EXPECT_EQ(client.Get("/api/ranking?board=stage4")->status, 400);
    EXPECT_EQ(client.Get("/?board=stage0")->status, 400);
}

INSTANTIATE_FOR_EACH_DATABASE(StageBoardsTest);

}  // namespace
