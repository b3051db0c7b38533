// Forged and broken runs sent to a running floeward-server: not one of them reaches the ranking. Each is refused
// at the door (400, 413), rejected by its re-play with a reason, or, a copy of the real game changed where play
// never reads, verified as the same game as the real one, while the real whole game sent before them is ranked
// with the times the game's own check prints.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "scene_services/game_constants.h"
#include "scene_services/time_texts.h"
#include "server/store.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/game_check_process.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

// The times `floeward --replay FILE --check` prints for the stages cleared ("7.46 s" of
// "stage 2: 7.46 s, cleared at frame 1234").
std::vector<std::string> CheckedStageTimes(const TempFolder& temp, const std::string& bytes) {
    temp.WriteFile("genuine.flr", bytes);
    EXPECT_TRUE(GameCheckReproduces((temp.Path() / "genuine.flr").string(), (temp.Path() / "check.txt").string()))
        << "the game's check of the real game";
    std::istringstream lines(temp.ReadFile("check.txt"));
    std::vector<std::string> times;
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": ");
        const size_t comma = line.find(", ");
        if (line.starts_with("stage ") && colon < comma && comma != std::string::npos) {
            times.push_back(line.substr(colon + 2, comma - colon - 2));
        }
    }
    return times;
}

using ForgedRunsTest = ServerDatabaseTest;

TEST_P(ForgedRunsTest, NoneIsRankedAndTheRealGameIsRankedWithItsReplayedTimes) {
    const std::vector<ForgedRun> forged = ForgedRuns();
    const std::string genuine = CommittedReplay("full");
    ASSERT_GE(forged.size(), 50u);
    std::set<std::string> distinct = {genuine};
    for (const ForgedRun& run : forged) EXPECT_TRUE(distinct.insert(run.bytes).second) << run.what;

    TempFolder temp;
    // Most forged runs are refused at the door or differ in their first frames; four workers check the rest.
    ServerProcess server(temp.Path(), {DatabaseUrl(GetParam(), temp.Path()), 4});
    httplib::Client client = server.Client();
    const SentRun real = SendRun(client, genuine, "XYZ");
    ASSERT_EQ(real.status, 202) << real.body;

    std::vector<std::pair<const ForgedRun*, int64_t>> checked;
    int refused = 0;
    // The copies are sent after the real game, as a thief downloads and sends it again.
    const json realRun = WaitForVerdict(client, real.id, std::chrono::steady_clock::now() + std::chrono::minutes(2));
    ASSERT_EQ(realRun["status"], "verified") << realRun.dump();
    for (const ForgedRun& run : forged) {
        const SentRun sent = SendRun(client, run.bytes);
        if (sent.status == 202) {
            checked.emplace_back(&run, sent.id);
            EXPECT_NE(sent.id, real.id) << run.what;
            continue;
        }
        ++refused;
        EXPECT_TRUE(sent.status == 400 || sent.status == 413) << run.what << ": " << sent.status << " " << sent.body;
        // httplib answers 413 itself, before the body is read; a 400 says why.
        if (sent.status == 413) continue;
        const json answer = json::parse(sent.body, nullptr, false);
        EXPECT_TRUE(answer.is_object() && answer["error"].is_string() && !answer["error"].empty()) << run.what;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    size_t copies = 0;
    for (const auto& [run, id] : checked) {
        const json verdict = WaitForVerdict(client, id, deadline);
        ASSERT_TRUE(verdict.is_object()) << run->what;
        EXPECT_EQ(verdict["total_frames"], nullptr) << run->what;
        if (run->copiesTheGame) {
            ++copies;
            EXPECT_EQ(verdict["status"], "verified") << run->what << ": " << verdict.dump();
            EXPECT_EQ(verdict["reason"], SameGameReason(real.id)) << run->what;
            EXPECT_EQ(verdict["stage_frames"], realRun["stage_frames"]) << run->what;
            continue;
        }
        EXPECT_EQ(verdict["status"], "rejected") << run->what << ": " << verdict.dump();
        EXPECT_TRUE(verdict["reason"].is_string() && !verdict["reason"].empty()) << run->what;
    }
    std::printf("%zu forged runs: %d refused at the door, %zu rejected by their re-play, %zu copies of the game\n",
                forged.size(), refused, checked.size() - copies, copies);

    const json run = GetJson(client, "/api/runs/" + std::to_string(real.id));
    ASSERT_EQ(run["status"], "verified") << run.dump();
    const std::vector<std::string> times = CheckedStageTimes(temp, genuine);
    ASSERT_EQ(times.size(), 3u);
    int total = 0;
    for (size_t stage = 0; stage < times.size(); ++stage) {
        const int frames = run["stage_frames"][stage].get<int>();
        EXPECT_EQ(StageTimeText(frames), times[stage]) << "stage " << stage + 1 << ": " << frames << " frames";
        total += frames;
    }
    const json ranking = GetJson(client, "/api/ranking?limit=100");
    EXPECT_EQ(ranking["total"], 1);
    ASSERT_EQ(ranking["rows"].size(), 1u);
    EXPECT_EQ(ranking["rows"][0]["id"], real.id);
    EXPECT_EQ(ranking["rows"][0]["name"], "XYZ");
    EXPECT_EQ(ranking["rows"][0]["stage_frames"], run["stage_frames"]);
    EXPECT_EQ(ranking["rows"][0]["total_frames"], total);
}

INSTANTIATE_FOR_EACH_DATABASE(ForgedRunsTest);

}  // namespace
