#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "replay/best_run.h"
#include "replay/replay.h"
#include "replay/replay_store.h"
#include "tests/support/temp_folder.h"

namespace {

std::string CommittedBytes(const char* name) {
    std::ifstream file(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The committed whole game, its stage times and their total.
struct WholeGame {
    WholeGame() {
        EXPECT_EQ(DecodeReplay(bytes, replay), "");
        for (const ReplayClearedStage& cleared : replay.outcome.cleared) total += cleared.frames;
    }
    std::string bytes = CommittedBytes("full.flr");
    Replay replay;
    int total = 0;
};

// A replay kept in the per-user folder under the name of a ranking row.
void KeepAsRow(const TempFolder& folder, const std::string& bytes, const char* name, int frames, int second) {
    const SavedReplayName saved{1767225600 + second, FirstStage, RankingRowName{name, frames}};
    folder.WriteFile(UserFile(std::string(ReplayFolder) + "/" + ReplayFileName(saved)), bytes);
}

// The reference is the replay of the ranking's first row, read from its recorded outcome; any other replay, or
// one this game cannot take as a whole game of its own, gives none.
TEST(BestRun, TheFirstRankingRowsWholeGameIsTheReferenceAndNothingElse) {
    const WholeGame whole;
    ASSERT_EQ(whole.replay.outcome.cleared.size(), 3u);
    Replay otherVersion = whole.replay;
    otherVersion.playVersion = PlayVersion + 1;
    Replay practice = whole.replay;
    practice.practice = true;
    const struct {
        const char* name;
        std::string firstRowsReplay;  // "": none kept
        bool secondRowOnly;           // the replay carries the second row, not the first
        bool reference;
    } cases[] = {
        {"the first row's whole game", whole.bytes, false, true},
        {"no replay kept for the first row", "", false, false},
        {"only the second row's replay", whole.bytes, true, false},
        {"a damaged file", whole.bytes.substr(0, whole.bytes.size() / 2), false, false},
        {"another play version", EncodeReplay(otherVersion), false, false},
        {"a practice", EncodeReplay(practice), false, false},
        {"a game over", CommittedBytes("gameover.flr"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.CopyFromSource("data");  // the data files the replays were recorded on
        folder.WriteFile(UserFile("rank.txt"), "ICE " + std::to_string(whole.total) + " 9\nPEN 99000 4\n");
        if (!c.firstRowsReplay.empty()) {
            KeepAsRow(folder, c.firstRowsReplay, c.secondRowOnly ? "PEN" : "ICE", c.secondRowOnly ? 99000 : whole.total,
                      0);
        }
        const std::optional<RaceReference> reference = BestRunReference();
        ASSERT_EQ(reference.has_value(), c.reference);
        if (!reference) continue;
        for (int stage = 0; stage < RecordedStageCount; ++stage) {
            EXPECT_EQ(reference->stageFrames[static_cast<size_t>(stage)],
                      whole.replay.outcome.cleared[static_cast<size_t>(stage)].frames);
        }
    }
}

}  // namespace
