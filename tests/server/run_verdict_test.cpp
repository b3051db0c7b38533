// The play digest of a verified run: what the re-play proved of the game itself, the same for copies of one game
// changed where play never reads, another for any change of play.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "replay/replay.h"
#include "server/run_verdict.h"
#include "tests/server/forged_runs.h"

namespace {

// The check of the real whole game as the game prints it: its three stages cleared at these frames.
GameCheckOutcome Reproduced(const std::vector<uint32_t>& clearFrames) {
    return {GameCheckResult::Reproduces, "", clearFrames, "all stages cleared: reproduced"};
}

TEST(RunVerdict, ThePlayDigestKeepsWhatTheReplayProvedOfTheGameAlone) {
    Replay full;
    ASSERT_EQ(DecodeReplay(CommittedReplay("full"), full), "");
    ASSERT_EQ(full.outcome.cleared.size(), 3u);
    // The last stage cleared at checkpoint 40 of the file's many: the ones after it are the results' screens.
    const std::vector<uint32_t> clears = {100, 250, 400};
    ASSERT_GT(full.checkpoints.size(), 41u);
    const RunVerdict real = VerdictOnCheck(Reproduced(clears), EncodeReplay(full), "now");
    ASSERT_EQ(real.status, RunStatus::Verified);
    EXPECT_EQ(real.playDigest.size(), 64u);

    struct Case {
        const char* what;
        std::function<void(Replay&)> change;
        bool sameGame;
    };
    const Case cases[] = {
        {"another game version", [](Replay& replay) { replay.gameVersion = "0.0"; }, true},
        {"other input", [](Replay& replay) { replay.input.pop_back(); }, true},
        {"another random state", [](Replay& replay) { replay.random.words[0] ^= 1; }, true},
        {"a checkpoint after the last clear", [](Replay& replay) { replay.checkpoints[40] ^= 1; }, true},
        {"the checkpoint of the last clear", [](Replay& replay) { replay.checkpoints[39] ^= 1; }, false},
        {"the first checkpoint", [](Replay& replay) { replay.checkpoints[0] ^= 1; }, false},
        {"a stage's time", [](Replay& replay) { replay.outcome.cleared[1].frames += 1; }, false},
        // The list only states what the file was recorded on; the check plays every run on the server's data.
        {"the data list emptied", [](Replay& replay) { replay.dataFiles.clear(); }, true},
        {"the data list reversed",
         [](Replay& replay) { std::reverse(replay.dataFiles.begin(), replay.dataFiles.end()); }, true},
        {"a data file listed twice", [](Replay& replay) { replay.dataFiles.push_back(replay.dataFiles.front()); },
         true},
    };
    for (const Case& c : cases) {
        Replay changed = full;
        c.change(changed);
        const RunVerdict verdict = VerdictOnCheck(Reproduced(clears), EncodeReplay(changed), "now");
        EXPECT_EQ(verdict.playDigest == real.playDigest, c.sameGame) << c.what;
    }
}

TEST(RunVerdict, OnlyARunWhoseCheckReproducedAndNamedItsClearsHasAPlayDigest) {
    const std::string full = CommittedReplay("full");
    const RunVerdict diverged = VerdictOnCheck({GameCheckResult::Diverges, "does not reproduce", {100}, ""}, full, "now");
    EXPECT_EQ(diverged.status, RunStatus::Rejected);
    EXPECT_EQ(diverged.playDigest, "");
    // A check that printed fewer clears than the replay holds has not proven them.
    const RunVerdict unproven = VerdictOnCheck(Reproduced({100, 250}), full, "now");
    EXPECT_EQ(unproven.status, RunStatus::Rejected);
    EXPECT_EQ(unproven.playDigest, "");
}

}  // namespace
