// Near copies of a whole game, told from honest games by their input stage by stage: a re-forged copy with a tap
// added is one, as is a copy with keys no screen reads pressed; the scripted player's whole games of other seeds,
// on the same stages, are not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "replay/replay.h"
#include "server/game_check.h"
#include "server/near_copies.h"
#include "tests/server/forged_runs.h"
#include "tests/support/temp_folder.h"

namespace {

struct CheckedGame {
    std::string bytes;
    std::vector<uint32_t> clearFrames;
};

// The clears the game's own check sees, as the server's workers have them.
CheckedGame Checked(const TempFolder& temp, const std::string& bytes) {
    GameCheckSettings settings;
    settings.game = FLOEWARD_PROGRAM;
    settings.gameData = FLOEWARD_SOURCE_DIR;
    settings.addressSpaceMiB = 0;
    const GameCheckOutcome check = CheckReplayInGame(settings, bytes, temp.Path().string());
    EXPECT_EQ(check.result, GameCheckResult::Reproduces) << check.lastLine;
    return {bytes, check.clearFrames};
}

StageInputs InputOf(const CheckedGame& game) { return InputByStage(game.bytes, game.clearFrames); }

bool WholeGame(const std::string& bytes) {
    Replay replay;
    return DecodeReplay(bytes, replay).empty() && replay.outcome.ending == ReplayEnding::AllCleared &&
           replay.outcome.cleared.size() == 3;
}

TEST(NearCopies, ACopyWithATapAddedIsOneAndTheScriptedPlayersOtherGamesAreNot) {
    TempFolder temp;
    const CheckedGame full = Checked(temp, CommittedReplay("full"));
    ASSERT_EQ(full.clearFrames.size(), 3u);
    const StageInputs original = InputOf(full);

    for (const unsigned frame : {2u, 5u, 30u}) {
        const std::string copy = ReforgedCopy(temp.Path().string(), full.bytes, frame);
        ASSERT_TRUE(WholeGame(copy)) << "the copy tapped at frame " << frame;
        ASSERT_NE(copy, full.bytes);
        const CheckedGame checked = Checked(temp, copy);
        EXPECT_TRUE(IsNearCopy(InputOf(checked), original)) << "the copy tapped at frame " << frame;
        // A ranked game whose clears were not kept, cut where the copy's stages end.
        EXPECT_TRUE(IsNearCopy(InputOf(checked), InputByStage(full.bytes, checked.clearFrames))) << frame;
    }
    // Keys the game does not read change nothing of what is compared.
    Replay unread;
    ASSERT_EQ(DecodeReplay(full.bytes, unread), "");
    for (uint32_t frame = 1; frame < unread.outcome.frameCount; frame += 2) {
        ReplayInputEvent flip;
        flip.frame = frame;
        flip.key = VK_F12;
        unread.input.push_back(flip);
    }
    std::stable_sort(unread.input.begin(), unread.input.end(),
                     [](const ReplayInputEvent& a, const ReplayInputEvent& b) { return a.frame < b.frame; });
    EXPECT_TRUE(IsNearCopy(InputByStage(EncodeReplay(unread), full.clearFrames), original));

    // Honest games: the scripted player's whole games of a few seeds, each against the others.
    std::vector<CheckedGame> honest = {full};
    for (unsigned seed = 1; seed <= 12 && honest.size() < 4; ++seed) {
        const std::string game = ScriptedGame(temp.Path().string(), seed);
        if (!WholeGame(game)) continue;
        const CheckedGame checked = Checked(temp, game);
        if (InputOf(checked).stages == original.stages) continue;  // the committed game's own seed
        honest.push_back(checked);
    }
    ASSERT_GE(honest.size(), 3u) << "the scripted player cleared too few games";
    double mostShared = 0;
    for (size_t one = 0; one < honest.size(); ++one) {
        for (size_t other = one + 1; other < honest.size(); ++other) {
            const StageInputs a = InputOf(honest[one]);
            const StageInputs b = InputOf(honest[other]);
            EXPECT_FALSE(IsNearCopy(a, b)) << one << " and " << other;
            for (int stage = 0; stage < RankedStageCount; ++stage) {
                mostShared = std::max(mostShared, SameInputShare(a.stages[stage], b.stages[stage]));
            }
        }
    }
    std::printf("%zu honest whole games: at most %.0f%% of a stage's frames alike (a copy: %.0f%%)\n", honest.size(),
                100 * mostShared, 100 * NearCopyShare);
    EXPECT_LT(mostShared, NearCopyShare);
}

}  // namespace
