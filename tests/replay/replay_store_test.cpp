/*
 * Checks how saved replays are named, how a finished run is matched to its ranking row, and which
 * files remain after a save. The tests work on files planted in a temporary folder, with rank.txt
 * supplying the ranking. Names contain a date and time, so the fixture sets the time zone to UTC
 * for each test and puts the old one back afterwards. Pruning has to be waited for before the
 * folder is listed.
 */
#include "replay/replay_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "os/paths.h"
#include "tests/support/temp_folder.h"

namespace {

// 2026-01-02 03:04:05 UTC.
constexpr std::time_t SampleMoment = 1767323045;

class ReplayStore : public testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // Copied because the pointer from getenv may not survive the setenv below. The separate
        // flag tells an unset TZ from an empty one, which the string alone cannot.
        previousZone = zone != nullptr ? zone : "";
        hadZone = zone != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library keeps its own idea of the zone; tzset makes it take up the changed
        // variable, here and again after the restore.
        tzset();
    }
    void TearDown() override {
        if (hadZone) {
            setenv("TZ", previousZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    TempFolder folder;
    std::string previousZone;
    bool hadZone = false;
};

TEST_F(ReplayStore, NamesCarryTheStartTheStageAndARankingRow) {
    struct Case {
        const char* name;
        SavedReplayName saved;
        const char* fileName;
    };
    // The parts stand in a fixed order: moment, stage, count, ranking row. A row without a count
    // gets none in its name, while count 3 with ABC at 13520 gives "-1-3-ABC-13520".
    const Case cases[] = {
        {"a game from stage 1", {SampleMoment, 1, std::nullopt}, "20260102-030405-1.flr"},
        {"the practice stage", {SampleMoment, 0, std::nullopt}, "20260102-030405-0.flr"},
        {"a run in the ranking", {SampleMoment, 1, RankingRowName{"ABC", 13520}}, "20260102-030405-1-ABC-13520.flr"},
        {"the second game of its second", {SampleMoment, 1, std::nullopt, 2}, "20260102-030405-1-2.flr"},
        {"with a ranking row", {SampleMoment, 1, RankingRowName{"ABC", 13520}, 3},
         "20260102-030405-1-3-ABC-13520.flr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplayFileName(c.saved), c.fileName);
    }
}

TEST_F(ReplayStore, ARankingRowIsFoundByTimeCharacterAndName) {
    // Each line holds name, frames and character. P/N does stand in the ranking, but a slash would
    // split the path, so its lookup must still give nothing.
    folder.WriteFile(UserFile("rank.txt"), "ICE 13520 9\nPEN 14790 4\nP/N 15000 4\nSKY 16305 2\nORC 18011 0\n");
    struct Case {
        const char* name;
        int frames;
        int character;
        const char* letters;
        const char* found;  // null: none
    };
    const Case cases[] = {
        {"a standing row", 14790, 4, "PEN", "PEN"},
        {"another character", 14790, 5, "PEN", nullptr},
        {"another time", 14791, 4, "PEN", nullptr},
        {"another name", 14790, 4, "PIN", nullptr},
        {"a name that cannot be a file name", 15000, 4, "P/N", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RankingRowName> row = RankingRowOf(c.frames, c.character, c.letters);
        ASSERT_EQ(row.has_value(), c.found != nullptr);
        if (row) {
            EXPECT_EQ(row->name, c.found);
            EXPECT_EQ(row->frames, c.frames);
        }
    }
}

// The 50 newest stay, and an older one as long as its ranking row stands; files that are not replays are left
// alone.
TEST_F(ReplayStore, SavingKeepsTheNewestAndTheRunsOfTheRanking) {
    // ICE at 13520 matches the first planted file, which keeps it despite its age. OLD at 9999 has
    // no row here and the stage 0 file names none, so both must go.
    folder.WriteFile(UserFile("rank.txt"), "ICE 13520 9\nPEN 14790 4\n");
    const std::vector<std::string> old = {"20250101-000000-1-ICE-13520.flr", "20250101-000001-1-OLD-9999.flr",
                                          "20250101-000002-0.flr", "notes.txt"};
    for (const std::string& name : old) folder.WriteFile(UserFile("replays/" + name), "old");
    for (int second = 0; second < KeptNewestReplays; ++second) {
        char name[40];
        std::snprintf(name, sizeof name, "20260101-0000%02d-1.flr", second);
        folder.WriteFile(UserFile(std::string("replays/") + name), "recent");
    }
    SaveReplay("new", {SampleMoment, 1, std::nullopt});
    // Pruning may still be running when SaveReplay returns, and listing too early could count
    // files about to be removed.
    WaitForReplayPruning();

    std::vector<std::string> kept = ListUserFolder(ReplayFolder);
    std::sort(kept.begin(), kept.end());
    // The new replay and 49 of the recent ones make 50; the ICE run and notes.txt bring it to 52.
    // Sorted, ICE comes first, seconds 01 to 49 fill places 1 to 49, and the new file is at 50.
    ASSERT_EQ(kept.size(), 52u);
    EXPECT_EQ(kept[0], "20250101-000000-1-ICE-13520.flr");
    EXPECT_EQ(kept[1], "20260101-000001-1.flr");  // the oldest of the 50 before went
    EXPECT_EQ(kept[50], "20260102-030405-1.flr");
    EXPECT_EQ(kept[51], "notes.txt");
    EXPECT_EQ(folder.ReadFile(UserFile("replays/20260102-030405-1.flr")), "new");
}

}  // namespace
