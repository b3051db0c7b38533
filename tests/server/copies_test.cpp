// Copies of a ranked run sent to a running floeward-server on each database: a re-forged copy whose input is the
// ranked run's on nearly every frame is verified as the same game and not ranked, while two honest games of the
// same stages, by the scripted player, are ranked beside the first.

#include <gtest/gtest.h>

#include "replay/replay.h"
#include "server/store.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

const std::string ThiefKey = "7e1f7e1f00000000111111112222222233333333444444445555555566666666";
const std::string HonestKey = "40e5740e5700000011111111222222223333333344444444555555556666666a";

bool WholeGame(const std::string& bytes) {
    Replay replay;
    return DecodeReplay(bytes, replay).empty() && replay.outcome.ending == ReplayEnding::AllCleared &&
           replay.outcome.cleared.size() == 3;
}

using CopiesTest = ServerDatabaseTest;

TEST_P(CopiesTest, AReforgedNearCopyIsTheSameGameAndHonestGamesOfTheSameStagesAreRanked) {
    TempFolder temp;
    const std::string full = CommittedReplay("full");
    const std::string copy = ReforgedCopy(temp.Path().string(), full, 5);
    ASSERT_TRUE(WholeGame(copy));
    std::vector<std::string> honest;
    for (unsigned seed = 1; seed <= 12 && honest.size() < 2; ++seed) {
        const std::string game = ScriptedGame(temp.Path().string(), seed);
        Replay one, committed;
        // The committed game is one of the scripted player's: its own seed is no other game.
        if (WholeGame(game) && DecodeReplay(game, one).empty() && DecodeReplay(full, committed).empty() &&
            one.checkpoints != committed.checkpoints) {
            honest.push_back(game);
        }
    }
    ASSERT_EQ(honest.size(), 2u) << "the scripted player cleared too few games";

    ServerProcess server(temp.Path(), {DatabaseUrl(GetParam(), temp.Path()), 2});
    httplib::Client client = server.Client();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    const SentRun real = SendRun(client, full, "AAA");
    ASSERT_EQ(real.status, 202) << real.body;
    ASSERT_TRUE(WaitForVerdict(client, real.id, deadline)["total_frames"].is_number());

    const SentRun copied = SendRun(client, copy, "FFF", ThiefKey);
    ASSERT_EQ(copied.status, 202) << copied.body;
    const json copyVerdict = WaitForVerdict(client, copied.id, deadline);
    EXPECT_EQ(copyVerdict["status"], "verified") << copyVerdict.dump();
    EXPECT_EQ(copyVerdict["reason"], SameGameReason(real.id)) << copyVerdict.dump();
    EXPECT_EQ(copyVerdict["total_frames"], nullptr);

    std::vector<int64_t> honestIds;
    for (size_t at = 0; at < honest.size(); ++at) {
        const SentRun sent = SendRun(client, honest[at], at == 0 ? "HON" : "EST", HonestKey);
        ASSERT_EQ(sent.status, 202) << sent.body;
        const json verdict = WaitForVerdict(client, sent.id, deadline);
        EXPECT_TRUE(verdict["total_frames"].is_number()) << verdict.dump();
        honestIds.push_back(sent.id);
    }
    const json ranking = GetJson(client, "/api/ranking");
    EXPECT_EQ(ranking["total"], 3) << ranking.dump();
    for (const json& row : ranking["rows"]) EXPECT_NE(row["id"], copied.id) << ranking.dump();
}

INSTANTIATE_FOR_EACH_DATABASE(CopiesTest);

}  // namespace
