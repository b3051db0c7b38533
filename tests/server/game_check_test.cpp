// The child that checks a run, with a shell script standing in for the game: what the child is given (limits,
// environment, the replay's bytes) and how each way it ends is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "server/check_scratch.h"
#include "server/game_check.h"
#include "server/game_play_version.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A "game" that runs `body` with the arguments the server gives the game.
GameCheckSettings FakeGame(const TempFolder& temp, const std::string& body) {
    temp.WriteFile("game.sh", "#!/bin/sh\n" + body + "\n");
    fs::permissions(temp.Path() / "game.sh", fs::perms::owner_all);
    fs::create_directories(temp.Path() / "scratch");
    GameCheckSettings settings;
    settings.game = (temp.Path() / "game.sh").string();
    settings.cpuSeconds = 7;
    settings.wallSeconds = 30;
    settings.addressSpaceMiB = 512;
    settings.fileSizeMiB = 1;
    return settings;
}

bool ScratchIsEmpty(const TempFolder& temp) { return fs::is_empty(temp.Path() / "scratch"); }

// What each way the game ends says about the run, in the server's own words: whatever the game printed, the reason
// holds no text of the replay's (a version string, a data file's name).
TEST(GameCheck, EachEndOfTheGameIsAVerdictOrNoneInTheServersWords) {
    struct Case {
        const char* name;
        const char* body;
        GameCheckResult result;
        const char* reason;  // for NotChecked, how it begins
        std::vector<uint32_t> clearFrames;
    };
    const Case cases[] = {
        {"reproduces",
         "echo 'stage 1: 3.00 s, cleared at frame 400'; echo 'stage 2: 4.10 s, cleared at frame 9001'; "
         "echo reproduced",
         GameCheckResult::Reproduces, "", {400, 9001}},
        // Only the game's own stage lines name a clear's frame.
        {"stage lines of another form", "echo 'stage 1: 3.00 s'; echo 'stage 2: cleared at frame 12x'; echo ok",
         GameCheckResult::Reproduces, "", {}},
        {"diverges",
         "echo 'stage 1: 3.00 s, cleared at frame 50'; "
         "echo 'diverges at frame 1234: the play state differs (recorded by Floeward see evil.example)'; echo; exit 1",
         GameCheckResult::Diverges, "does not reproduce: it parts from its recorded game at frame 1234", {50}},
        {"diverges, saying it otherwise", "echo 'see evil.example'; exit 1", GameCheckResult::Diverges,
         "does not reproduce", {}},
        {"other game data",
         "echo \"floeward: cannot play $2: recorded on other data files (see evil.example differs)\" >&2; exit 2",
         GameCheckResult::Unusable, "recorded on other game data than this server's", {}},
        {"another format", "echo \"floeward: cannot play $2: replay format 9, this game reads format 1\" >&2; exit 2",
         GameCheckResult::Unusable, "another replay format than this server's game reads", {}},
        {"out of memory while reading", "echo \"floeward: cannot play $2: out of memory\" >&2; exit 2",
         GameCheckResult::OverLimit, "over its memory limit (512 MiB)", {}},
        {"out of memory in play",
         "echo \"terminate called after throwing an instance of 'std::bad_alloc'\" >&2; kill -ABRT $$",
         GameCheckResult::OverLimit, "over its memory limit (512 MiB)", {}},
        // The server's own faults: none is the run's.
        {"game files missing",
         "echo 'Floeward: cannot find the game files (img/, sound/, data/) in: /gone' >&2; exit 2",
         GameCheckResult::NotChecked, "the game cannot find its files", {}},
        {"a game that could not start", "echo \"floeward: cannot play $2: the game could not start\" >&2; exit 2",
         GameCheckResult::NotChecked, "the game could not play it", {}},
        {"other exit", "echo odd; exit 3", GameCheckResult::NotChecked, "ended with exit code 3 (its last line: odd)",
         {}},
        {"a crash", "echo crashing; kill -SEGV $$", GameCheckResult::NotChecked, "ended by signal SIGSEGV", {}},
        {"killed by another", "kill -KILL $$", GameCheckResult::NotChecked, "ended by signal SIGKILL", {}},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const GameCheckOutcome outcome =
            CheckReplayInGame(FakeGame(temp, c.body), "replay bytes", (temp.Path() / "scratch").string());
        EXPECT_EQ(outcome.result, c.result) << c.name;
        if (c.result == GameCheckResult::NotChecked) {
            EXPECT_TRUE(outcome.reason.starts_with(c.reason)) << c.name << ": " << outcome.reason;
        } else {
            EXPECT_EQ(outcome.reason, c.reason) << c.name;
        }
        EXPECT_EQ(outcome.clearFrames, c.clearFrames) << c.name;
        EXPECT_TRUE(ScratchIsEmpty(temp)) << c.name;
    }
}

TEST(GameCheck, TheLastLineIsKeptPrintable) {
    TempFolder temp;
    const GameCheckOutcome outcome =
        CheckReplayInGame(FakeGame(temp, "printf 'bad \\033[2J\\n'; exit 1"), "x", (temp.Path() / "scratch").string());
    EXPECT_EQ(outcome.lastLine, "bad ?[2J");
}

TEST(GameCheck, ARunPastItsCpuLimitIsOverItAndTheWallClockIsNotTheRunsFault) {
    TempFolder temp;
    GameCheckSettings settings = FakeGame(temp, "while :; do :; done");
    settings.cpuSeconds = 1;
    const GameCheckOutcome spinning = CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string());
    EXPECT_EQ(spinning.result, GameCheckResult::OverLimit);
    EXPECT_EQ(spinning.reason, "over its CPU time limit (1 s)");

    // Asleep, it uses no CPU: a busy machine, not the run.
    settings = FakeGame(temp, "echo started; exec sleep 60");
    settings.wallSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    const GameCheckOutcome cut = CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string());
    EXPECT_EQ(cut.result, GameCheckResult::NotChecked);
    EXPECT_EQ(cut.reason, "cut off by the wall clock (its last line: started)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(ScratchIsEmpty(temp));
}

TEST(GameCheck, TheChildGetsTheReplayLimitsAndAMinimalEnvironment) {
    TempFolder temp;
    setenv("FLOEWARD_SERVER_SECRET", "kept from the child", 1);
    GameCheckSettings settings = FakeGame(
        temp,
        "[ \"$1 $3 $4 $5\" = \"--replay --check --data-dir /game/files\" ] || exit 3\n"
        "[ \"$(cat \"$2\")\" = 'replay bytes' ] || exit 4\n"
        "[ \"$(pwd)\" = \"$HOME\" ] && [ \"$XDG_DATA_HOME\" = \"$HOME/data\" ] || exit 5\n"
        "[ -z \"$FLOEWARD_SERVER_SECRET\" ] || exit 6\n"
        "echo \"$(ulimit -t) $(ulimit -v) $(ulimit -f) $(ulimit -c) $SDL_VIDEODRIVER $SDL_AUDIODRIVER\"");
    settings.gameData = "/game/files";
    const GameCheckOutcome outcome = CheckReplayInGame(settings, "replay bytes", (temp.Path() / "scratch").string());
    unsetenv("FLOEWARD_SERVER_SECRET");
    EXPECT_EQ(outcome.result, GameCheckResult::Reproduces) << outcome.lastLine;
    // ulimit shows kibibytes for the address space and 512-byte blocks for the file size.
    EXPECT_EQ(outcome.lastLine, "7 524288 2048 0 dummy dummy");
}

// The re-check of an older board's run asks the game to play it by its own rules.
TEST(GameCheck, ARecheckPlaysTheRunWhateverItsPlayVersion) {
    TempFolder temp;
    GameCheckSettings settings = FakeGame(temp, "[ \"$3 $4\" = \"--check --any-play-version\" ] || exit 3");
    EXPECT_EQ(CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string()).result, GameCheckResult::NotChecked);
    settings.anyPlayVersion = true;
    EXPECT_EQ(CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string()).result,
              GameCheckResult::Reproduces);
}

// The server asks its game which play version it plays; a game that gives no number is not one it can rank by.
TEST(GamePlayVersion, IsTheNumberTheGamePrintsAndAnythingElseIsRefused) {
    struct Case {
        const char* name;
        const char* body;
        int version;  // 0: refused, the error naming `why`
        const char* why;
    };
    const Case cases[] = {
        {"a number", "[ \"$*\" = --play-version ] && echo 7", 7, ""},
        {"an older game", "echo \"floeward: unknown option '$1'\" >&2; exit 2", 0,
         "does not say its play version (--play-version): floeward: unknown option '--play-version'"},
        {"not a number", "echo seven", 0, "gives no play version: 'seven"},
        {"zero", "echo 0", 0, "gives no play version"},
        {"more after it", "echo 7; echo 8", 0, "gives no play version"},
        {"a crash", "kill -SEGV $$", 0, "does not say its play version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const GameCheckSettings settings = FakeGame(temp, c.body);
        if (c.version != 0) {
            EXPECT_EQ(GamePlayVersion(settings), c.version);
            continue;
        }
        try {
            GamePlayVersion(settings);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
    }
    GameCheckSettings missing;
    missing.game = "/no/such/game";
    EXPECT_THROW(GamePlayVersion(missing), std::runtime_error);
}

TEST(GameCheck, AGameThatCannotStartChecksNothing) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "scratch");
    GameCheckSettings settings;
    settings.game = (temp.Path() / "no-such-game").string();
    const GameCheckOutcome outcome = CheckReplayInGame(settings, "x", (temp.Path() / "scratch").string());
    EXPECT_EQ(outcome.result, GameCheckResult::NotChecked);
    EXPECT_EQ(outcome.reason, "could not be started");
    EXPECT_TRUE(ScratchIsEmpty(temp));

    // Nor with no scratch space.
    fs::remove_all(temp.Path() / "scratch");
    EXPECT_EQ(CheckReplayInGame(FakeGame(temp, "exit 0"), "x", (temp.Path() / "gone").string()).result,
              GameCheckResult::NotChecked);
}

TEST(GameCheck, TheGamesPathsAreMadeAbsoluteAsTyped) {
    TempFolder temp;  // the current folder
    GameCheckSettings settings;
    settings.game = "build/../build/floeward";
    settings.gameData = ".";
    MakeGamePathsAbsolute(settings);
    EXPECT_EQ(settings.game, (temp.Path() / "build/floeward").string());
    EXPECT_EQ(settings.gameData, temp.Path().string() + "/");
    settings.game = "sh";  // on PATH
    MakeGamePathsAbsolute(settings);
    EXPECT_TRUE(fs::path(settings.game).is_absolute()) << settings.game;
    EXPECT_EQ(settings.game.substr(settings.game.size() - 3), "/sh");
}

// Before serving, the server runs its game as a check would: each way it can be wrong is one line that names
// the option that mends it.
TEST(GameCheck, TheServersOwnCheckOfItsGameNamesWhatIsWrong) {
    const std::string plays =
        "case \"$1\" in --version) echo 'floeward 1.2.3';; --replay) echo \"floeward: cannot play $2: No such file\" "
        ">&2; exit 2;; esac";
    struct Case {
        const char* name;
        std::string body;
        const char* wrong;  // "" for a game that runs; else how the line begins, and the option it names
        const char* option;
    };
    const Case cases[] = {
        {"a game that runs", plays, "", ""},
        {"no version", "exit 0", "the game ", "--game PATH"},
        {"no game files",
         "[ \"$1\" = --version ] && echo 'floeward 1' && exit 0; "
         "echo \"Floeward: cannot find the game files (img/, sound/, data/) in: $5\" >&2; exit 2",
         "the game ", "--game-data DIR"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        GameCheckSettings settings = FakeGame(temp, c.body);
        settings.gameData = "/no/such/folder";
        std::string version;
        const std::string wrong = CheckTheGameRuns(settings, (temp.Path() / "scratch").string(), version);
        if (c.wrong[0] == '\0') {
            EXPECT_EQ(wrong, "") << c.name;
            EXPECT_EQ(version, "floeward 1.2.3") << c.name;
        } else {
            EXPECT_TRUE(wrong.starts_with(c.wrong)) << c.name << ": " << wrong;
            EXPECT_NE(wrong.find(c.option), std::string::npos) << c.name << ": " << wrong;
            EXPECT_EQ(wrong.find('\n'), std::string::npos) << c.name;
        }
        EXPECT_TRUE(ScratchIsEmpty(temp)) << c.name;
    }
    TempFolder temp;
    GameCheckSettings missing;
    missing.game = (temp.Path() / "no-such-game").string();
    std::string version;
    EXPECT_EQ(CheckTheGameRuns(missing, temp.Path().string(), version),
              "cannot run the game " + missing.game + ": No such file or directory (--game PATH)");
}

// A killed server's scratch folder is removed by the next one started; a live server's, a link planted in the
// temporary folder and other folders are left alone.
TEST(CheckScratch, AServerRemovesTheFoldersOfDeadServersOnly) {
    TempFolder temp;
    const fs::path parent = temp.Path() / "tmp";
    temp.WriteFile("tmp/floeward-server-dead01/lock", "");
    temp.WriteFile("tmp/floeward-server-dead01/check-abc123/run.flr", "x");
    temp.WriteFile("tmp/check-other/kept", "");
    temp.WriteFile("elsewhere/kept", "");
    fs::create_directory_symlink(temp.Path() / "elsewhere", parent / "floeward-server-link01");
    {
        const CheckScratch live(parent.string());
        EXPECT_TRUE(fs::is_directory(live.Folder()));
        EXPECT_FALSE(fs::exists(parent / "floeward-server-dead01"));
        // A second server beside it keeps the first one's folder.
        const CheckScratch beside(parent.string());
        EXPECT_TRUE(fs::is_directory(live.Folder()));
        EXPECT_NE(beside.Folder(), live.Folder());
    }
    EXPECT_TRUE(fs::exists(parent / "check-other/kept"));
    EXPECT_TRUE(fs::exists(temp.Path() / "elsewhere/kept"));
    EXPECT_TRUE(fs::is_symlink(parent / "floeward-server-link01"));
    // Each removed its own at its end.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(parent)) left.push_back(entry.path().filename());
    EXPECT_EQ(left.size(), 2u);
}

}  // namespace
