// Letting go of old replays: only the game's own names, by the moment in them, never the replay just saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "os/paths.h"
#include "replay/replay_store.h"
#include "tests/support/os_state.h"
#include "tests/support/temp_folder.h"

namespace {

// 2026-12-15 18:30:00 UTC.
constexpr std::time_t SampleMoment = 1797359400;

std::vector<std::string> Replays() {
    std::vector<std::string> names = ListUserFolder(ReplayFolder);
    std::sort(names.begin(), names.end());
    return names;
}

class ReplayPrune : public testing::Test {
protected:
    const ScopedVariable zone{"TZ", "UTC"};
    void SetUp() override { tzset(); }
    void TearDown() override {
        WaitForReplayPruning();
        tzset();
    }
    TempFolder folder;

    void Plant(const std::string& name) const { folder.WriteFile(UserFile(std::string(ReplayFolder) + "/" + name), "old"); }
};

TEST_F(ReplayPrune, OnlyTheGamesOwnNamesAreTakenForReplays) {
    struct Case {
        const char* fileName;
        bool own;
    };
    const Case cases[] = {
        {"20261215-183000-1.flr", true},
        {"20261215-183000-0-ABC-13520.flr", true},
        {"20261215-183000-1-2.flr", true},
        {"20261215-183000-1-2-AB1-77.flr", true},
        {"x0000.flr", false},
        {"20261215-183000-1.flr.new-a1b2c3", false},
        {"20261215-183000-1", false},
        {"2026121-183000-1.flr", false},
        {"20261315-183000-1.flr", false},       // no 13th month
        {"20261215-246000-1.flr", false},       // no such time
        {"20261215-183000-.flr", false},
        {"20261215-183000-1-1.flr", false},     // the first of a second carries no count
        {"20261215-183000-1-02.flr", false},
        {"20261215-183000-1-ABCD-13520.flr", false},  // longer than a ranking name
        {"20261215-183000-1-A_C-13520.flr", false},
        {"20261215-183000-1-ABC-.flr", false},
        {"20261215-183000-1-2-ABC-1-5.flr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(ParseReplayFileName(c.fileName).has_value(), c.own);
    }
    const std::optional<SavedReplayName> counted = ParseReplayFileName("20261215-183000-1-2-AB1-77.flr");
    ASSERT_TRUE(counted && counted->ranking);
    EXPECT_EQ(counted->startedAt, SampleMoment);
    EXPECT_EQ(counted->count, 2);
    EXPECT_EQ(counted->ranking->name, "AB1");
    EXPECT_EQ(counted->ranking->frames, 77);
}

// Fifty files that sort after any name of today, the game's own from a clock that was ahead or a player's:
// the new replay stays, so does the one before it, and none of the fifty goes.
TEST_F(ReplayPrune, FilesNamedAfterTodayNeverPushOutTheNewReplays) {
    struct Case {
        const char* name;
        const char* pattern;
    };
    const Case cases[] = {
        {"the clock was once ahead", "20300101-0000%02d-1.flr"},
        {"names the player gave", "x00%02d.flr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder fresh;
        std::vector<std::string> planted;
        for (int at = 0; at < KeptNewestReplays; ++at) {
            char name[40];
            std::snprintf(name, sizeof name, c.pattern, at);
            fresh.WriteFile(UserFile(std::string(ReplayFolder) + "/" + name), "old");
            planted.push_back(name);
        }
        SaveReplay("first", {SampleMoment, 1, std::nullopt});
        SaveReplay("second", {SampleMoment + 60, 1, std::nullopt});
        WaitForReplayPruning();
        const std::vector<std::string> kept = Replays();
        EXPECT_EQ(kept.size(), planted.size() + 2);
        EXPECT_EQ(fresh.ReadFile(UserFile("replays/20261215-183000-1.flr")), "first");
        EXPECT_EQ(fresh.ReadFile(UserFile("replays/20261215-183100-1.flr")), "second");
    }
}

// Two games started in the same second, on one folder, keep a file each; pruning counts them as the game's.
TEST_F(ReplayPrune, GamesOfOneSecondGetANameEachAndAreStillPruned) {
    for (int second = 0; second < KeptNewestReplays; ++second) {
        char name[40];
        std::snprintf(name, sizeof name, "20261215-1700%02d-1.flr", second);
        Plant(name);
    }
    SaveReplay("one", {SampleMoment, 1, std::nullopt});
    SaveReplay("two", {SampleMoment, 1, std::nullopt});
    SaveReplay("three", {SampleMoment, 1, std::nullopt});
    WaitForReplayPruning();
    EXPECT_EQ(folder.ReadFile(UserFile("replays/20261215-183000-1.flr")), "one");
    EXPECT_EQ(folder.ReadFile(UserFile("replays/20261215-183000-1-2.flr")), "two");
    EXPECT_EQ(folder.ReadFile(UserFile("replays/20261215-183000-1-3.flr")), "three");
    const std::vector<std::string> kept = Replays();
    ASSERT_EQ(kept.size(), static_cast<size_t>(KeptNewestReplays));
    EXPECT_EQ(kept.front(), "20261215-170003-1.flr");  // the three oldest went
}

}  // namespace
