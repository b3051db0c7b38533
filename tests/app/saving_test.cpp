// The three files the game writes, rank.txt, keycon.txt and soundvol.txt, under the worst a session can meet:
// the game killed in the middle of saving, a full disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "scene_services/ranking_file.h"
#include "scene_services/input.h"
#include "scene_services/settings_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/os_state.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Two complete versions of each file; a save writes all three, one after the other.
struct Version {
    RankingRows ranking;
    int bindings[PadBindingCount];
    SoundVolumes volumes;
};

Version MakeVersion(int seed) {
    Version version{EmptyRanking(), {}, {seed % 101, (seed * 7) % 101}};
    for (int row = 0; row < RankingRowCount; ++row) {
        std::snprintf(version.ranking.names[row], sizeof version.ranking.names[row], "%c%c%c", 'A' + seed, 'B' + row,
                      'C');
        version.ranking.times[row] = 1000 * seed + 100 * row;
        version.ranking.characterValues[row] = row;
    }
    for (int slot = 0; slot < PadBindingCount; ++slot) version.bindings[slot] = seed * 100 + slot;
    return version;
}

void Save(const Version& version) {
    std::copy(std::begin(version.bindings), std::end(version.bindings), PadBindings);
    WriteKeyConfig();
    WriteSoundVolumes(version.volumes);
    WriteRankingFile(version.ranking);
}

struct Contents {
    std::string ranking, bindings, volumes;
};

Contents Read(const TempFolder& folder) {
    auto read = [&](const char* name) {
        return fs::exists(UserFile(name)) ? folder.ReadFile(UserFile(name)) : std::string("(missing)");
    };
    return {read(RankingName), read(KeyConfigName), read(SoundVolumeName)};
}

pid_t StartSaving(const Version& version) {
    const pid_t child = fork();
    if (child == 0) {
        Save(version);
        _exit(0);
    }
    return child;
}

// In memory where the system has a folder for it: there flushing costs nothing, so a thousand saves take a
// second instead of a minute, and the kills still fall between every two steps of a save.
const char* FastTemporaryFolder() { return fs::is_directory("/dev/shm") ? "/dev/shm" : nullptr; }

// 1000 saves in a child, each killed after a random wait between nothing and a little more than a whole
// save takes: every file is always one complete version or the other, never missing, empty or mixed.
TEST(Saving, ASaveKilledAtAnyMomentLeavesEachFileWholeOldOrWholeNew) {
    constexpr int Kills = 1000;
    const ScopedVariable temporary("TMPDIR", FastTemporaryFolder());
    TempFolder folder;
    const Version versions[2] = {MakeVersion(1), MakeVersion(2)};
    Save(versions[0]);
    const Contents first = Read(folder);
    Save(versions[1]);
    const Contents second = Read(folder);
    ASSERT_NE(first.ranking, second.ranking);
    ASSERT_NE(first.bindings, second.bindings);
    ASSERT_NE(first.volumes, second.volumes);

    // How long a whole save takes here at best, so the kills fall all over it.
    long saveMicros = LONG_MAX;
    int status = 0;
    for (int run = 0; run < 5; ++run) {
        const auto before = std::chrono::steady_clock::now();
        ASSERT_EQ(waitpid(StartSaving(versions[0]), &status, 0) > 0 && WIFEXITED(status), true);
        const auto took = std::chrono::steady_clock::now() - before;
        saveMicros = std::min<long>(saveMicros, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    }
    saveMicros = std::max(saveMicros, 1L);
    ASSERT_EQ(Read(folder).ranking, first.ranking);

    std::mt19937 random(12);
    std::uniform_int_distribution<long> wait(0, saveMicros + saveMicros / 8);
    int killedMidway = 0;  // kills after which the three files did not all hold the same version
    int finished = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        const pid_t child = StartSaving(versions[(kill + 1) % 2]);
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(wait(random)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) ++finished;
        const Contents now = Read(folder);
        const bool rankingWhole = now.ranking == first.ranking || now.ranking == second.ranking;
        const bool bindingsWhole = now.bindings == first.bindings || now.bindings == second.bindings;
        const bool volumesWhole = now.volumes == first.volumes || now.volumes == second.volumes;
        ASSERT_TRUE(rankingWhole && bindingsWhole && volumesWhole)
            << "kill " << kill << ":\n" << now.ranking << "\n" << now.bindings << "\n" << now.volumes;
        const bool allFirst = now.ranking == first.ranking && now.bindings == first.bindings &&
                              now.volumes == first.volumes;
        const bool allSecond = now.ranking == second.ranking && now.bindings == second.bindings &&
                               now.volumes == second.volumes;
        if (!allFirst && !allSecond) ++killedMidway;
    }
    std::printf("kills: %d, of them %d between two files, %d after the save had finished; a save took %ld us\n",
                Kills, killedMidway, finished, saveMicros);
    // The waits must reach into the saves, or the test would show nothing.
    EXPECT_GT(killedMidway, 0);
}

// A full disk (the file size limit makes the write fail as ENOSPC would): each save fails, the old file stays,
// the game goes on, and it says so once for each file, however often that file fails. Run in a fresh process,
// where nothing was reported yet.
TEST(SavingDeathTest, AFullDiskKeepsTheOldFilesAndSaysSoOnceAFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TempFolder folder;
            folder.WriteFile(UserFile(RankingName), "AAA 100 0\n");
            folder.WriteFile(UserFile(SoundVolumeName), "40,90");
            // stderr into a pipe while the disk is full: a file would be cut by the same limit.
            int saidPipe[2];
            if (pipe(saidPipe) != 0) std::exit(2);
            const int realStderr = dup(STDERR_FILENO);
            dup2(saidPipe[1], STDERR_FILENO);
            auto fullDisk = std::make_unique<FileSizeLimit>(1);
            const bool rankingSaved = WriteRankingFile(EmptyRanking());
            const bool volumesSaved = WriteSoundVolumes(SoundVolumes{10, 20});
            const bool rankingSavedAgain = WriteRankingFile(EmptyRanking());
            fullDisk.reset();
            dup2(realStderr, STDERR_FILENO);
            close(saidPipe[1]);
            std::string said;
            char chunk[512];
            for (ssize_t got = 0; (got = read(saidPipe[0], chunk, sizeof chunk)) > 0;) said.append(chunk, got);
            std::fputs(said.c_str(), stderr);
            const bool oneLineAFile = std::count(said.begin(), said.end(), '\n') == 2 &&
                                      said.find("rank.txt") != std::string::npos &&
                                      said.find("soundvol.txt") != std::string::npos;
            const bool oldKept = folder.ReadFile(UserFile(RankingName)) == "AAA 100 0\n" &&
                                 folder.ReadFile(UserFile(SoundVolumeName)) == "40,90";
            std::exit(!rankingSaved && !volumesSaved && !rankingSavedAgain && oneLineAFile && oldKept ? 0 : 1);
        },
        testing::ExitedWithCode(0), "cannot save .*rank.txt");
}

}  // namespace
